/*
 * Drives custom widgets with simulated keys and mouse clicks, as on a desktop. The tests cover
 * Escape closing the layer shown last, clicks on page dots, an image placeholder, a button's focus
 * ring and key presses, and a layer that keeps Tab among its own controls. Most tests build a
 * window whose children Qt deletes with it and make it active so key events reach the focused
 * widget. They then check focus or rendered pixels, and render paints a widget onto a white image
 * so one pixel can be compared with an expected colour.
 */
#include "EventLoop.h"
#include "Widgets/Button.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/ImageView.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/PageControl.h"
#include "Widgets/View.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {
// The image starts white, so anything the widget leaves unpainted reads as white when compared.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}
}  // namespace

TEST(EscapeKey, ClosesTheVisibleLayerShownLastAndOtherwiseReachesTheFocusedWidget) {
    QWidget window;
    window.resize(300, 300);
    auto* field = new QLineEdit(&window);
    window.show();
    field->setFocus();
    QApplication::setActiveWindow(&window);
    std::vector<std::string> closed;
    auto* lower = new ui::View(&window);
    auto* upper = new ui::View(&window);
    auto* hidden = new ui::View(&window);
    // Each action records its name and hides its layer, so the next Escape finds a different top.
    // The hidden layer's action only records.
    ui::setEscapeAction(lower, [&] { closed.push_back("lower"), lower->hide(); });
    ui::setEscapeAction(upper, [&] { closed.push_back("upper"), upper->hide(); });
    ui::setEscapeAction(hidden, [&] { closed.push_back("hidden"); });
    hidden->hide();
    lower->show();
    upper->show();
    // Shown again later: now it is the one on top.
    lower->hide();
    lower->show();

    // Keys are sent to the field, yet the last-shown visible layer takes them first: lower, which
    // hides itself, and then upper.
    for (const char* expected : {"lower", "upper"}) {
        QTest::keyClick(field, Qt::Key_Escape);
        ASSERT_FALSE(closed.empty());
        EXPECT_EQ(closed.back(), expected);
    }
    EXPECT_EQ(closed.size(), 2u);

    // Nothing left to close: the press reaches the field as usual.
    struct EscapeSeen : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++count;
            // Returning false lets the field still handle the press.
            return false;
        }
    } seen;
    field->installEventFilter(&seen);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 2u);
    // A third press closed nothing and reached the field exactly once.
    EXPECT_EQ(seen.count, 1);
}

TEST(PageControl, AClickOnADotGoesToItsPageAndOneBesideTheDotsMovesOnePage) {
    // Inside a parent, as in a window: the press must be taken for the release to arrive.
    ui::View card;
    card.resize(240, 60);
    auto& dots = *new ui::PageControl(&card);
    dots.setNumberOfPages(4);
    dots.setDotSize(8, 10);
    dots.setGeometry(20, 18, 200, 24);
    card.show();
    // Four 8-point dots 10 apart, centred in 200: they start at 69, centres 73, 91, 109, 127.
    QSignalSpy selected(&dots, &ui::PageControl::pageSelected);
    struct Case { int x; int page; };
    // 100 lies between the dots of pages 1 and 2 and keeps page 2, which is the one click with no
    // signal. 10, left of the first dot, steps back from 2 to 1. 190, right of the last dot, steps
    // on to 2.
    for (auto c : {Case{127, 3}, Case{73, 0}, Case{109, 2}, Case{100, 2}, Case{10, 1}, Case{190, 2}, Case{91, 1}}) {
        SCOPED_TRACE(c.x);
        // Local coordinates, where 12 is the middle of the 24-point height.
        QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(c.x, 12));
        EXPECT_EQ(dots.currentPage(), c.page);
    }
    EXPECT_EQ(selected.count(), 6);  // the click on the current page chose nothing new
}

TEST(ImageView, APlaceholderShowsWhileThereIsNoPictureAndAfterALoadFails) {
    // The loader reports failure through done before it returns its empty Disposable.
    ui::ImageView::setImageLoader([](const QUrl&, ui::ImageLoadCompletion done) {
        done(Error{"test", -1, "unreachable"});
        return rx::Disposable();
    });
    ui::ImageView view;
    view.resize(60, 60);
    // Rendered before any placeholder is set, so it is the picture of nothing drawn.
    const QImage blank = render(view);
    view.setPlaceholderImageNamed(QStringLiteral("placeholder_picture"));
    EXPECT_TRUE(view.showsPlaceholder());
    EXPECT_NE(render(view), blank);

    view.setImageURL(QUrl(QStringLiteral("https://example.invalid/a.png")));
    EXPECT_TRUE(view.showsPlaceholder());
    const QImage failed = render(view);
    EXPECT_NE(failed, blank);

    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    view.setImage(red);
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_EQ(render(view).pixelColor(30, 30), QColor(Qt::red));
    // The loader is static, and clearing it keeps the failing one out of later tests.
    ui::ImageView::setImageLoader(nullptr);
}

TEST(Button, TabReachesAButtonThatThenShowsAFocusRingAndReturnPressesIt) {
    QWidget window;
    window.resize(200, 100);
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 0, 200, 30);
    auto* button = new ui::Button(&window);
    button->setTitle(QStringLiteral("Continue"));
    button->setGeometry(10, 40, 120, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    const QImage unfocused = render(*button);

    // A click does not take the focus away from where the person is typing.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());

    // The button was added after the field, so Tab moves from one to the other.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    const QImage focused = render(*button);
    // One pixel in from the left edge, halfway down the 40-point button, where the ring shows.
    EXPECT_EQ(focused.pixelColor(1, 20), ui::Button::focusRingColor());
    EXPECT_NE(unfocused.pixelColor(1, 20), ui::Button::focusRingColor());

    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

// Hiding the focused widget passes the focus on as Tab would: after a click that is no reason
// for a ring; after a key it is.
TEST(Button, AFocusPassedOnShowsARingOnlyWhenTheLastInputWasAKey) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "after a key" : "after a click");
        QWidget window;
        window.resize(200, 100);
        // With the field last in the Tab order, hiding it passes the focus round to the button.
        auto* button = new ui::Button(&window);
        button->setTitle(QStringLiteral("AI"));
        button->setGeometry(10, 40, 120, 40);
        auto* field = new QLineEdit(&window);
        field->setGeometry(0, 0, 200, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        // A mouse reason, so only the input below decides whether a ring is due.
        field->setFocus(Qt::MouseFocusReason);
        // Escape is the key input. Otherwise a click at (180, 90) lands on the window, below and
        // beside both widgets.
        if (byKey) QTest::keyClick(field, Qt::Key_Escape);
        else QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(180, 90));
        field->hide();
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(render(*button).pixelColor(1, 20) == ui::Button::focusRingColor(), byKey);
    }
}

// A layer holds the keys while it shows: Tab and Shift+Tab go round its own controls, never to the
// field under it, and the field has the focus again once the layer hides.
TEST(LayerFocus, TabGoesRoundTheLayerAndTheFocusComesBackWhenItHides) {
    QWidget window;
    window.resize(300, 300);
    auto* below = new QLineEdit(&window);
    auto* layer = new QWidget(&window);
    layer->setGeometry(20, 20, 200, 200);
    auto* field = new QLineEdit(layer);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), layer);
    auto* ok = new QPushButton(QStringLiteral("OK"), layer);
    auto* beside = new QLineEdit(&window);
    beside->move(0, 250);
    // StrongFocus so Tab reaches each control.
    for (QWidget* w : std::initializer_list<QWidget*>{below, field, cancel, ok, beside}) w->setFocusPolicy(Qt::StrongFocus);
    layer->hide();
    // The lambda picks the widget that takes the focus each time the layer shows.
    ui::holdFocusWhileShown(layer, [field] { return field; });
    window.show();
    QApplication::setActiveWindow(&window);
    below->setFocus();
    // Focus arrives through the window system, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return below->hasFocus(); }, 2000));

    layer->show();
    ASSERT_TRUE(field->hasFocus());
    struct Press {
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
    };
    // Tab runs field, cancel, ok and back round to field. Shift+Tab then goes back from field to
    // ok and cancel. Keys go to the window handle, as if sent by the system.
    for (const Press press : {Press{Qt::NoModifier, cancel}, Press{Qt::NoModifier, ok}, Press{Qt::NoModifier, field},
                              Press{Qt::ShiftModifier, ok}, Press{Qt::ShiftModifier, cancel}}) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab, press.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), press.focused);
    }
    // Typed into cancel, which has the focus. Neither field outside the layer may receive it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_TRUE(below->text().isEmpty());
    EXPECT_TRUE(beside->text().isEmpty());

    // Hiding gives the focus back to below, which held it before the layer showed.
    layer->hide();
    EXPECT_TRUE(below->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(beside->hasFocus()) << "without the layer Tab moves on as usual";
}
