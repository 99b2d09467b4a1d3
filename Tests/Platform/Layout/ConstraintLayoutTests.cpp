/*
 * Checks the constraint layout, where relations built with layout(view) on edges, sizes and
 * centres are solved into widget frames when layoutIfNeeded runs or the event loop turns. The
 * table test builds each small layout on a fresh Screen and compares one view's frame. The later
 * tests activate, deactivate and change constraints, change content sizes, reparent and delete
 * views, measure a fitting size and animate, checking each time where the frames land.
 * ContentWidget provides an intrinsic size and, when given a text width, a height that depends on
 * its width, like text that wraps.
 */
#include "EventLoop.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

using namespace ui;

namespace {

// A widget with a content size: a fixed hint, or text that wraps to its width.
class ContentWidget : public QWidget {
public:
    // A textWidth of 0 means a fixed hint with no height-for-width.
    ContentWidget(QWidget* parent, QSize hint, int textWidth = 0) : QWidget(parent), hint(hint), textWidth(textWidth) {}
    QSize sizeHint() const override { return hint; }
    bool hasHeightForWidth() const override { return textWidth > 0; }
    int heightForWidth(int width) const override {
        // Computes lines needed at this width times the line height. For example, 600 at width 300
        // gives 2 lines, 40 pixels. A width of zero or less gives 0.
        return width <= 0 ? 0 : int(std::ceil(double(textWidth) / width)) * lineHeight;
    }
    void setHint(QSize value) {
        // updateGeometry tells the layout that the content size changed, which the content-size
        // test relies on to trigger a relayout.
        hint = value;
        updateGeometry();
    }
    static constexpr int lineHeight = 20;

private:
    QSize hint;
    int textWidth;
};

// root 320 x 480 holding a and b (plain views), c inside a, and two content views.
struct Screen {
    // The unique_ptr owns root, and root as Qt parent owns every other widget, so a Screen is
    // cleaned up as a whole.
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QWidget* a = new QWidget(root.get());
    QWidget* b = new QWidget(root.get());
    QWidget* c = new QWidget(a);
    ContentWidget* label1 = new ContentWidget(root.get(), QSize(100, 20));
    ContentWidget* label2 = new ContentWidget(root.get(), QSize(100, 20));
    // The paragraph prefers 600 wide, more than the root, so its height comes from heightForWidth
    // at whatever width gets solved.
    ContentWidget* paragraph = new ContentWidget(root.get(), QSize(600, 20), 600);
    Screen() { root->resize(320, 480); }
};

struct LayoutCase {
    const char* name;
    std::function<void(Screen&)> build;
    // Picks the view whose geometry is compared. The frame is given in that view's parent's
    // coordinates.
    std::function<QWidget*(Screen&)> view;
    QRect frame;
};

}  // namespace

TEST(ConstraintLayout, SmallLayoutsGiveTheirKnownFrames) {
    const std::vector<LayoutCase> cases = {
        {"edges with an inset", [](Screen& s) { layout(s.a).edges().equalTo(s.root.get()).inset(10); },
         [](Screen& s) { return s.a; }, QRect(10, 10, 300, 460)},
        {"one relation per line",
         [](Screen& s) {
             // Leading 16 and trailing -16 against the 320-wide root give 320 - 32 = 288 wide.
             layout(s.a).leading().equalTo(s.root.get()).leading().offset(16);
             layout(s.a).trailing().equalTo(s.root.get()).trailing().offset(-16);
             layout(s.a).top().equalTo(20);
             layout(s.a).height().equalTo(44);
         },
         [](Screen& s) { return s.a; }, QRect(16, 20, 288, 44)},
        {"required maximum beats a preference",
         [](Screen& s) {
             // The required cap of 100 holds, and the preference of 300 at 750 gets as close to it
             // as it can.
             layout(s.a).width().lessThanOrEqualTo(100);
             layout(s.a).width().equalTo(300).priority(750);
             layout(s.a).height().equalTo(10);
             layout(s.a).top().leading().equalTo(s.root.get());
         },
         [](Screen& s) { return s.a; }, QRect(0, 0, 100, 10)},
        {"higher priority wins",
         [](Screen& s) {
             // Priorities 250 and 251 differ by only one, yet 80 at 251 still wins outright.
             layout(s.a).width().equalTo(50).priority(250);
             layout(s.a).width().equalTo(80).priority(251);
             layout(s.a).height().equalTo(5);
             layout(s.a).top().leading().equalTo(s.root.get());
         },
         [](Screen& s) { return s.a; }, QRect(0, 0, 80, 5)},
        {"centre and multiplier",
         [](Screen& s) {
             // Width 320 × 0.5 = 160 and height 320 / 8 = 40, centred on (160, 240), give x 80 and
             // y 220.
             layout(s.a).center().equalTo(s.root.get());
             layout(s.a).width().equalTo(s.root.get()).multipliedBy(0.5);
             layout(s.a).height().equalTo(s.root.get()).width().dividedBy(8);
         },
         [](Screen& s) { return s.a; }, QRect(80, 220, 160, 40)},
        {"child placed relative to its own parent",
         [](Screen& s) {
             layout(s.a).edges().equalTo(s.root.get()).inset(10);
             // c's leading is 30 in root coordinates and a starts at 10, so c lands at 20 inside
             // a. Its top is a's top plus 5, which is 5 within a.
             layout(s.c).leading().equalTo(s.root.get()).offset(30);
             layout(s.c).top().equalTo(s.a).top().offset(5);
             layout(s.c).size().equalTo(QSizeF(100, 40));
         },
         [](Screen& s) { return s.c; }, QRect(20, 5, 100, 40)},
        {"greater-or-equal gap to a sibling",
         [](Screen& s) {
             layout(s.a).top().leading().equalTo(s.root.get());
             layout(s.a).size().equalTo(QSizeF(10, 50));
             // a ends at 50, so b's top must be at least 58. The weak wish for 0 at 250 gives way,
             // and b sits at the bound.
             layout(s.b).top().greaterThanOrEqualTo(s.a).bottom().offset(8);
             layout(s.b).top().equalTo(0).priority(250);
             layout(s.b).leading().equalTo(3);
             layout(s.b).size().equalTo(QSizeF(10, 10));
         },
         [](Screen& s) { return s.b; }, QRect(3, 58, 10, 10)},
        {"intrinsic size when nothing else decides",
         [](Screen& s) { layout(s.label1).top().leading().equalTo(s.root.get()).offset(4); },
         [](Screen& s) { return s.label1; }, QRect(4, 4, 100, 20)},
        {"the view that hugs less stretches",
         [](Screen& s) {
             setContentHuggingPriority(s.label1, Qt::Horizontal, 251);
             // label1 hugs at 251 and keeps its 100. label2 stretches from 100 to the root's 320,
             // making it 220 wide.
             layout(s.label1).leading().top().equalTo(s.root.get());
             layout(s.label2).leading().equalTo(s.label1).trailing();
             layout(s.label2).trailing().top().equalTo(s.root.get());
         },
         [](Screen& s) { return s.label2; }, QRect(100, 0, 220, 20)},
        {"the view that resists less is compressed",
         [](Screen& s) {
             setContentCompressionResistancePriority(s.label2, Qt::Horizontal, 751);
             layout(s.label1).leading().top().equalTo(s.root.get());
             layout(s.label2).leading().equalTo(s.label1).trailing();
             // label2 ends at 150, but the two labels want 100 each, 200 in all. label2 resists at
             // 751 and keeps its 100, so label1 is squeezed to 50.
             layout(s.label2).trailing().equalTo(s.root.get()).leading().offset(150);
             layout(s.label2).top().equalTo(s.root.get());
         },
         [](Screen& s) { return s.label1; }, QRect(0, 0, 50, 20)},
        {"multi-line text sized for its solved width",
         [](Screen& s) { layout(s.paragraph).horizontalEdges().top().equalTo(s.root.get()).inset(10); },
         [](Screen& s) { return s.paragraph; }, QRect(10, 10, 300, 2 * ContentWidget::lineHeight)},
        {"a view without content size and no size constraint is empty",
         [](Screen& s) { layout(s.b).top().leading().equalTo(s.root.get()).offset(7); },
         [](Screen& s) { return s.b; }, QRect(7, 7, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        c.build(screen);
        // Solves the constraints now instead of waiting for the event loop.
        layoutIfNeeded(screen.root.get());
        EXPECT_EQ(c.view(screen)->geometry(), c.frame);
    }
}

TEST(ConstraintLayout, WrappingLabelTakesTheHeightOfItsTextAtTheSolvedWidth) {
    Screen s;
    // Eighty words are far wider than the label, so the text wraps over several lines.
    auto* label = new QLabel(QString("word ").repeated(80), s.root.get());
    label->setWordWrap(true);
    layout(label).top().horizontalEdges().equalTo(s.root.get()).inset(20);
    layout(s.b).top().equalTo(label).bottom().offset(4);
    layout(s.b).leading().equalTo(0);
    layoutIfNeeded(s.root.get());
    // 320 minus two insets of 20 is 280.
    EXPECT_EQ(label->geometry().width(), 280);
    EXPECT_EQ(label->height(), label->heightForWidth(280));
    EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
    // b sits 4 below the label's bottom, which is 20 plus the label's height.
    EXPECT_EQ(s.b->y(), 20 + label->height() + 4);

    // Widening the root to 520 makes the label 480 wide and shorter, and b moves up with it.
    s.root->resize(520, 480);
    layoutIfNeeded(s.root.get());
    EXPECT_EQ(label->height(), label->heightForWidth(480));
    EXPECT_EQ(s.b->y(), 20 + label->height() + 4);
}

TEST(ConstraintLayout, SwitchingAndChangingConstraintsRelayoutsInPlace) {
    Screen s;
    layout(s.a).top().leading().equalTo(s.root.get());
    layout(s.a).height().equalTo(30);
    // The returned handle keeps the constraint for later deactivate, activate and value changes.
    LayoutConstraint narrow = layout(s.a).width().equalTo(44);
    LayoutConstraint wide = layout(s.a).trailing().equalTo(s.root.get()).inset(20);
    wide.deactivate();
    layoutIfNeeded(s.root.get());
    // With wide off, narrow's 44 decides the width.
    EXPECT_EQ(s.a->geometry(), QRect(0, 0, 44, 30));

    narrow.deactivate();
    wide.activate();
    layoutIfNeeded(s.root.get());
    // A trailing inset of 20 from the 320-wide root gives 300.
    EXPECT_EQ(s.a->geometry(), QRect(0, 0, 300, 30));

    wide.setInset(60);
    layoutIfNeeded(s.root.get());
    // setInset changes the live constraint, and the next layout gives 320 - 60 = 260.
    EXPECT_EQ(s.a->geometry(), QRect(0, 0, 260, 30));

    // Two required widths in conflict: the later one is left out until the first goes.
    wide.deactivate();
    narrow.activate();
    LayoutConstraint conflicting = layout(s.a).width().equalTo(60);
    layoutIfNeeded(s.root.get());
    // narrow was active first, so it holds 44 while the conflicting 60 is left out.
    EXPECT_EQ(s.a->geometry(), QRect(0, 0, 44, 30));
    narrow.deactivate();
    layoutIfNeeded(s.root.get());
    EXPECT_EQ(s.a->width(), 60);
    conflicting.deactivate();
    narrow.activate();
    layoutIfNeeded(s.root.get());
    EXPECT_EQ(s.a->width(), 44);

    narrow.setPriority(500);
    // + joins two constraints into one handle. Here 70 at 600 beats narrow's 44 at 500.
    LayoutConstraint both = layout(s.a).width().equalTo(70).priority(600) + narrow;
    layoutIfNeeded(s.root.get());
    EXPECT_EQ(s.a->width(), 70);
    both.deactivate();
    layoutIfNeeded(s.root.get());
    // Deactivating the joined handle turns off both constraints. Nothing then sets a's width, and
    // a plain widget with no content size ends at 0.
    EXPECT_EQ(s.a->width(), 0);
    EXPECT_FALSE(narrow.isActive());
}

TEST(ConstraintLayout, ChangesAreCoalescedUntilTheEventLoopTurns) {
    Screen s;
    s.a->hide();  // hidden views keep their constraints
    layout(s.a).edges().equalTo(s.root.get());
    LayoutConstraint height = layout(s.b).height().equalTo(10);
    layout(s.b).top().leading().width().equalTo(s.root.get());
    layoutIfNeeded(s.root.get());
    // The hidden a still gets the full root frame.
    EXPECT_EQ(s.a->geometry(), QRect(0, 0, 320, 480));

    // setConstant only marks the layout as needing work, so the height changes only when the event
    // loop next runs a layout pass.
    height.setConstant(25);
    EXPECT_EQ(s.b->height(), 10);
    EXPECT_TRUE(waitUntil([&] { return s.b->height() == 25; }, 1000));

    s.root->show();
    // Resizing the root triggers a relayout by itself, with no layoutIfNeeded call.
    s.root->resize(200, 100);
    EXPECT_TRUE(waitUntil([&] { return s.a->geometry() == QRect(0, 0, 200, 100); }, 1000));
    EXPECT_EQ(s.b->width(), 200);
}

TEST(ConstraintLayout, ContentSizeChangesAndReparentingRelayout) {
    Screen s;
    s.root->show();
    // Made before the view has its parent, as a view's own set-up does.
    auto* card = new QWidget;
    auto* inner = new ContentWidget(card, QSize(40, 12));
    // This constraint is made while card has no parent yet.
    layout(inner).edges().equalTo(card).inset(4);
    card->setParent(s.root.get());
    card->show();
    layout(card).top().leading().equalTo(s.root.get()).offset(10);
    layoutIfNeeded(s.root.get());
    // inner's 40 × 12 plus an inset of 4 on each side sizes card to 48 × 20, placed 10 from the
    // root's corner.
    EXPECT_EQ(card->geometry(), QRect(10, 10, 48, 20));
    EXPECT_EQ(inner->geometry(), QRect(4, 4, 40, 12));

    inner->setHint(QSize(60, 30));
    // The new 60 × 30 hint grows card to 68 × 38 with no layoutIfNeeded call.
    EXPECT_TRUE(waitUntil([&] { return card->geometry() == QRect(10, 10, 68, 38); }, 1000));

    // A widget that goes away takes its constraints with it.
    layout(s.b).top().equalTo(card).bottom();
    // Deleting card must also drop b's constraint that refers to it.
    delete card;
    layoutIfNeeded(s.root.get());
    EXPECT_TRUE(constraints(s.b).empty());
}

TEST(ConstraintLayout, FittingSizeFollowsTheContent) {
    QWidget content;
    content.resize(320, 10);
    auto* text = new ContentWidget(&content, QSize(900, 20), 900);
    auto* icon = new QWidget(&content);
    layout(icon).top().leading().equalTo(&content).offset(8);
    layout(icon).size().equalTo(QSizeF(24, 24));
    layout(text).top().equalTo(icon).bottom().offset(6);
    layout(text).leading().trailing().equalTo(&content).inset(10);
    // text's width is the content width minus 20, and its height follows from 900 of text at 20
    // per line.
    layout(text).bottom().equalTo(&content).inset(12);
    struct Case { int width, height; };
    // At 320 the text is 300 wide, 3 lines; at 920 it is 900 wide, 1 line; at 170 it is 150 wide,
    // 6 lines. Each height adds 8, 24, 6 and 12 around the text.
    for (auto c : {Case{320, 8 + 24 + 6 + 3 * 20 + 12}, Case{920, 8 + 24 + 6 + 20 + 12}, Case{170, 8 + 24 + 6 + 6 * 20 + 12}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layoutFittingSize(&content, c.width), QSize(c.width, c.height));
    }
    // Measuring does not move anything.
    layoutIfNeeded(&content);
    // A real layout at the content's width of 320 gives the text 300, so the wider and narrower
    // measurements left no width behind.
    EXPECT_EQ(text->width(), 300);
}

TEST(ConstraintLayout, AnimatedLayoutMovesFramesOverTime) {
    Screen s;
    s.root->show();
    LayoutConstraint top = layout(s.a).top().equalTo(0);
    layout(s.a).leading().equalTo(0);
    layout(s.a).size().equalTo(QSizeF(50, 50));
    layoutIfNeeded(s.root.get());

    top.setConstant(200);
    // animateLayout makes the next layout move the frames over time, so right after layoutIfNeeded
    // a is still at 0.
    animateLayout(s.root.get(), 0.2);
    layoutIfNeeded(s.root.get());
    EXPECT_EQ(s.a->y(), 0);
    int seenBetween = 0;
    EXPECT_TRUE(waitUntil([&] {
        // Counts the polls that saw a between its old and new y, which shows the move went through
        // intermediate steps.
        if (s.a->y() > 0 && s.a->y() < 200) ++seenBetween;
        return s.a->y() == 200;
    }, 2000));
    EXPECT_GT(seenBetween, 0);

    // Without a request the next change lands at once.
    top.setConstant(10);
    layoutIfNeeded(s.root.get());
    // The animation request covered only one layout, so this change lands at once.
    EXPECT_EQ(s.a->y(), 10);
}
