/*
 * Tests for the shared view components: the header bar, the animated toggle button, the text
 * fields, the loading label and the loading indicator. Each test builds its widget directly and
 * checks visibility, geometry, colours or text. The header tests compare a Controls snapshot of
 * which controls are shown against an expected row. Timer-driven and animated widgets are stepped
 * with VirtualTime or waited on with the event-loop helpers, so the results do not depend on
 * wall-clock timing.
 */
#include "EventLoop.h"
#include "VirtualTime.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AnimButton.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/HeaderView.h"
#include "Views/Components/InputTextFieldView.h"
#include "Views/Components/KTLoadingLabel.h"
#include "Views/Components/LoadingIndicator.h"
#include "Views/Components/TextField.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Visibility snapshot of the header's eight controls, in the same order as the table columns
// below. The defaulted equality lets a whole row be compared in one EXPECT_EQ, and Controls{} is
// all false.
struct Controls {
    bool pick, speaker, action, back, plus, del, leading, center;
    bool operator==(const Controls&) const = default;
};

// Uses !isHidden rather than isVisible, because isVisible stays false for a header that was never
// shown, while isHidden reflects only explicit hide and show calls.
Controls visibleControls(HeaderView& h) {
    return {!h.pickModelButton->isHidden(), !h.speakerButton->isHidden(), !h.actionButton->isHidden(),
            !h.backButton->isHidden(),      !h.plusButton->isHidden(),    !h.deleteButton->isHidden(),
            !h.leadingLabel->isHidden(),    !h.centerLabel->isHidden()};
}

}  // namespace

// Each case gets a fresh header, because configure only adds controls to what earlier calls
// showed, as the next test proves.
TEST(HeaderView, EachKindShowsItsControls) {
    struct Case {
        HeaderType type;
        Controls shown;
    };
    //                                pick   speak  action back   plus   del    lead   center
    const Case cases[] = {
        {HeaderType::tabHome,          {true,  true,  true,  false, false, false, false, false}},
        {HeaderType::tabChat,          {true,  false, false, false, false, false, false, false}},
        {HeaderType::tabSetting,       {true,  false, false, false, false, false, false, false}},
        {HeaderType::titleWithSpeaker, {false, true,  true,  true,  false, false, true,  false}},
        {HeaderType::centeredTitle,    {false, false, false, true,  false, false, false, true}},
        {HeaderType::tutorDrag,        {false, false, false, true,  true,  false, true,  false}},
        {HeaderType::tutorEdit,        {false, false, false, true,  false, true,  true,  false}},
        {HeaderType::taskDrag,         {false, false, false, true,  true,  false, true,  false}},
        {HeaderType::taskEdit,         {false, false, false, true,  false, true,  true,  false}},
        {HeaderType::taskCreate,       {false, false, false, true,  false, false, true,  false}},
    };
    for (const Case& c : cases) {
        // The enum value as an int tags any failure with the kind that caused it.
        SCOPED_TRACE(int(c.type));
        HeaderView header;
        header.resize(header.sizeHint());
        header.configure(c.type);
        EXPECT_EQ(visibleControls(header), c.shown);
    }
}

// A new header shows none of the eight controls but does show the frame and the bottom line. Later
// configure calls add to the earlier ones.
TEST(HeaderView, UnconfiguredIsAnEmptyBarAndKindsAddUp) {
    HeaderView header;
    EXPECT_EQ(header.sizeHint().height(), 51);
    EXPECT_EQ(visibleControls(header), (Controls{}));
    EXPECT_FALSE(header.headerFrame->isHidden());
    EXPECT_FALSE(header.bottomLine->isHidden());

    header.configure(HeaderType::tabHome);
    header.configure(HeaderType::tutorEdit);  // union of both
    // The union of tabHome {pick, speaker, action} and tutorEdit {back, delete, leading}.
    EXPECT_EQ(visibleControls(header), (Controls{true, true, true, true, false, true, true, false}));
    // Here the action button that tabHome turned on is turned off again.
    header.configure(HeaderType::tabChat);  // the one kind that hides something
    EXPECT_TRUE(header.actionButton->isHidden());
}

// Two hundred W characters overflow the 393-wide bar, so the label is stretched to its limits on
// both sides.
TEST(HeaderView, LeadingTitleStopsBeforeTheSpeakerPlaceEvenWhenItIsHidden) {
    HeaderView header;
    header.resize(393, 51);
    header.configure(HeaderType::tutorDrag);
    header.leadingLabel->setText(QString(200, QLatin1Char('W')));
    ui::layoutIfNeeded(&header);
    EXPECT_TRUE(header.speakerButton->isHidden());
    // QRect::right() is left plus width minus one, so adding 1 gives the exclusive edge. The check
    // then demands a gap of at least 10 before the hidden speaker's slot.
    EXPECT_LE(header.leadingLabel->geometry().right() + 1, header.speakerButton->geometry().left() - 10);
    EXPECT_EQ(header.leadingLabel->geometry().left(), header.backButton->geometry().right() + 1 + 10);
    // The bottom line starts at y 50, directly under the 50-high frame, inside the 51-high bar.
    EXPECT_EQ(header.headerFrame->height(), 50);
    EXPECT_EQ(header.bottomLine->geometry().top(), 50);
}

// true selects the slashed speaker symbol. The stub loader counts its calls and completes at once
// with a 3 x 3 picture.
TEST(HeaderView, SpeakerSymbolAndAvatarAddresses) {
    HeaderView header;
    header.setSpeakerIcon(true);
    EXPECT_EQ(header.speakerButton->imageName(), QStringLiteral("speaker.slash"));
    header.setSpeakerIcon(false);
    EXPECT_EQ(header.speakerButton->imageName(), QStringLiteral("speaker.wave.2"));

    int loads = 0;
    ui::ImageView::setImageLoader([&](const QUrl&, ui::ImageLoadCompletion done) {
        ++loads;
        QImage img(3, 3, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        done(img);
        return rx::Disposable::empty();
    });
    header.setModelAvatar(QString());
    header.setModelAvatar(QStringLiteral("not an address"));
    // Neither the empty string nor an unparsable one reaches the loader.
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(header.modelThumb->hasImage());
    header.setModelAvatar(QStringLiteral("https://example.org/oxu.png"));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(header.modelThumb->image().size(), QSize(3, 3));
    header.setModelAvatar(QStringLiteral("also not one"));  // keeps the picture
    EXPECT_EQ(header.modelThumb->image().size(), QSize(3, 3));
    // The loader is set on the ImageView class, so the stub is cleared to keep it from reaching
    // later tests.
    ui::ImageView::setImageLoader({});
}

// Selected width is padding 8 + icon 18 + gap 5 + label + padding 8. A 40-wide label, for example,
// gives 79 x 30.
TEST(AnimButton, SelectedIsAContentWidePillUnselectedACircle) {
    QWidget bar;
    bar.resize(200, 50);
    auto* toggle = new AnimButton(&bar);
    ui::layout(toggle).leading().top().equalTo(&bar).offset(10);
    toggle->configure(QStringLiteral("text.quote"), 18, QStringLiteral("Text"));
    bar.show();
    // Each change animates (0.3 s): read the sizes once it has come to rest.
    auto settle = [&] {
        // The layout runs again after the animations stop, so the final geometry is applied before
        // it is read.
        ui::layoutIfNeeded(&bar);
        ASSERT_TRUE(waitUntil([&] { return !animationsRunning(&bar); }, 60000));
        ui::layoutIfNeeded(&bar);
    };
    toggle->setSelectedState(true);
    // A failed ASSERT inside the lambda only returns from the lambda, so the outer wrapper is what
    // stops the test.
    ASSERT_NO_FATAL_FAILURE(settle());
    const int label = toggle->nameLabel->sizeHint().width();
    EXPECT_EQ(toggle->size(), QSize(8 + 18 + 5 + label + 8, 30));
    EXPECT_EQ(toggle->iconImageView->geometry().left(), 8);
    EXPECT_FALSE(toggle->nameLabel->isHidden());
    EXPECT_EQ(toggle->backgroundColor(), AppColor::accent);
    toggle->setSelectedState(false);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(toggle->size(), QSize(30, 30));
    const QRect icon = toggle->iconImageView->geometry();  // 18 x 17 centred in 30 x 30
    EXPECT_EQ(icon.left(), 6);
    // (30 - 17) / 2 is 6.5, so a top of either 6 or 7 passes.
    EXPECT_NEAR(icon.top(), 6.5, 0.5);
    EXPECT_TRUE(toggle->nameLabel->isHidden());
    EXPECT_EQ(toggle->backgroundColor(), AppColor::separator);
}

// The 10 radius is scaled by designScale, but 0 stays 0.
TEST(TextFields, FixedInsetsAndThePlaceholderInTheFieldsFont) {
    TextField field;
    EXPECT_EQ(field.textMargins(), QMargins(5, 0, 5, 0));
    InputTextFieldView box;
    box.configure(QStringLiteral("Name"), 0);
    EXPECT_EQ(box.cornerRadius(), 0);
    box.configure(QStringLiteral("Name"), 10);
    EXPECT_DOUBLE_EQ(box.cornerRadius(), 10 * designScale());
    EXPECT_EQ(box.textField->palette().color(QPalette::PlaceholderText), AppColor::placeholder);
    EXPECT_EQ(box.textField->placeholderText(), QStringLiteral("Name"));
}

// Each 1 s tick types one more character of "...". In defaults mode the text then drops back to
// the static part. In reverse mode it erases one character per tick and holds the bare "W" for two
// ticks before typing again.
TEST(KTLoadingLabel, TypesAndErasesTheAnimatedPartTickByTick) {
    struct Case {
        KTLoadingLabel::AnimationType type;
        std::vector<const char*> frames;
    };
    const Case cases[] = {
        {KTLoadingLabel::AnimationType::defaults, {"W", "W.", "W..", "W...", "W", "W.", "W.."}},
        {KTLoadingLabel::AnimationType::reverse, {"W", "W.", "W..", "W...", "W..", "W.", "W", "W", "W."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        VirtualTime time;
        KTLoadingLabel label(QStringLiteral("W"), QStringLiteral("..."));
        label.animationType = c.type;
        label.startAnimation();
        // Each frame is checked before the clock advances, so the first frame is the text right
        // after startAnimation.
        for (const char* frame : c.frames) {
            EXPECT_EQ(label.text(), QString::fromLatin1(frame));
            time.advance(1.0);
        }
    }
}

TEST(KTLoadingLabel, ATextCutShorterThanTheStaticPartRestartsTheCycle) {
    VirtualTime time;
    KTLoadingLabel label(QStringLiteral("Loading"), QStringLiteral("..."));
    label.startAnimation();
    time.advance(2.0);
    EXPECT_EQ(label.text(), QStringLiteral("Loading.."));
    // "Lo" is shorter than the static part "Loading", so the next tick restarts the cycle at the
    // bare static text.
    label.setText(QStringLiteral("Lo"));  // changed from outside
    time.advance(1.0);
    EXPECT_EQ(label.text(), QStringLiteral("Loading"));
    time.advance(1.0);
    EXPECT_EQ(label.text(), QStringLiteral("Loading."));

    // An empty animated part stops the timer. Three more seconds then leave the text unchanged.
    label.setAnimateText(QString());  // stops, showing the full text
    EXPECT_FALSE(label.isAnimating());
    time.advance(3.0);
    EXPECT_EQ(label.text(), QStringLiteral("Loading"));
}

TEST(LoadingIndicator, ShowsItsSpinnerWhileShown) {
    LoadingIndicator view;
    view.resize(200, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.indicator->parentWidget(), &view);
    EXPECT_TRUE(view.indicator->isVisible());
    EXPECT_TRUE(view.indicator->isAnimating());
    // The indicator is a child of the view and is centred in it.
    EXPECT_EQ(view.indicator->geometry().center(), view.rect().center());
    // The red dots are on screen.
    const QImage picture = view.grab().toImage();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The bool adds 0 or 1, counting strongly red pixels (red above 180, green and blue
            // below 140).
            red += c.red() > 180 && c.green() < 140 && c.blue() < 140;
        }
    EXPECT_GT(red, 20);
    view.hide();
    // Hiding the view stops the spinner's animation.
    EXPECT_FALSE(view.indicator->isAnimating());
}
