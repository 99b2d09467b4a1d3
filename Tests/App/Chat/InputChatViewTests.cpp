/*
 * These tests drive InputChatView, the bar with its text entry, photo thumbnail, edit banner and
 * send button, through widget geometry and button clicks. Each test builds the view inside a Bar,
 * which sizes it to its fitting height on a 393-wide area and forces layout after every mode or
 * photo change, so the measured frames match the mode just shown. Action tests set closures on the
 * bar, click its Qt buttons and let VirtualTime run any deferred or throttled call. The last tests
 * type with QTest key events to check the length limit taken from the remote configuration and the
 * return-key veto hook.
 */
#include "ChatTestSupport.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "VirtualTime.h"
#include "Views/Components/ChatInputMode.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendButtonState.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A bar laid out at its own height on a 393-wide screen.
struct Bar {
    // A fresh view per Bar, so no mode, text or photo carries over from one case to the next.
    InputChatView bar;
    // Laid out at once, so a bar read before any show() already has its collapsed height.
    Bar() { relayout(); }
    void relayout() {
        // The height is asked for at width 393 before resizing, and the tests call relayout after
        // each change of text or mode before reading any frame.
        bar.resize(393, bar.fittingHeight(393));
        // Forces child geometry to settle now, so frames can be read straight after.
        ui::layoutIfNeeded(&bar);
    }
    // The photo defaults to none, so show(mode) alone also removes a photo shown before, which the
    // thumbnail test relies on.
    void show(ChatInputMode mode, const std::optional<QImage>& image = std::nullopt) {
        bar.update(mode, image);
        relayout();
    }
};

// Every call builds an equal picture, so a test can compare the thumbnail with a second call.
QImage photo() { return gradientPicture(64, Qt::darkGreen, Qt::yellow); }

}  // namespace

// Heights follow the breakdown below: collapsed is 8 + 30 + 8 = 46; the text block adds 50 + 5 + 1
// + 5 = 61, the banner 30 + 5 + 1 + 5 = 41, a photo 80 + 5 = 85. So editing with a photo gives a
// box of 233 and a bar of 253.
TEST(InputChatView, EachModeShowsItsParts) {
    struct Case {
        const char* name;
        ChatInputMode mode;
        bool image;
        int boxHeight;
        bool placeholderShown, bannerShown, textShown;
    };
    // box: 8 + [banner 30 + 5 + line 1 + 5] + [thumbnail 80 + 5] + [text 50 + 5 + line 1 + 5] + row 30 + 8
    const Case cases[] = {
        {"collapsed", ChatInputMode::collapsed, false, 46, true, false, false},
        {"collapsed with a photo", ChatInputMode::collapsed, true, 46 + 85, true, false, false},
        {"typing", ChatInputMode::typing, false, 46 + 61, false, false, true},
        {"typing with a photo", ChatInputMode::typing, true, 46 + 61 + 85, false, false, true},
        {"editing", ChatInputMode::editing, false, 46 + 61 + 41, false, true, true},
        {"editing with a photo", ChatInputMode::editing, true, 46 + 61 + 41 + 85, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar per case, so the result cannot depend on the mode of the case before.
        Bar b;
        b.show(c.mode, c.image ? std::optional<QImage>(photo()) : std::nullopt);
        InputChatView& bar = b.bar;
        EXPECT_EQ(bar.frameView->height(), c.boxHeight);
        EXPECT_EQ(bar.height(), c.boxHeight + 20);
        EXPECT_EQ(bar.openKeyboardButton->isVisibleTo(&bar), c.placeholderShown);
        EXPECT_EQ(bar.editFrame->height(), c.bannerShown ? 30 : 0);
        EXPECT_EQ(bar.editLineView->height(), c.bannerShown ? 1 : 0);
        EXPECT_EQ(bar.inputTextView->height() >= 50, c.textShown);
        // Reaching 50 only shows the text is there; when it is hidden the height must be exactly
        // 0, not merely under 50.
        if (!c.textShown) {
            EXPECT_EQ(bar.inputTextView->height(), 0);
        }
        EXPECT_EQ(bar.inputImageView->size(), c.image ? QSize(80, 80) : QSize(0, 0));
        EXPECT_EQ(bar.inputImageView->hasImage(), c.image);
        // plus: centred while collapsed, 11 above the box's bottom otherwise
        const QRect plus = bar.plusButton->geometry();
        if (c.mode == ChatInputMode::collapsed) {
            // Collapsed, the box is 46 high, so the plus button's centre must sit within 1 of 23.
            EXPECT_NEAR(plus.center().y(), bar.frameView->height() / 2.0, 1.0);
        } else {
            // QRect::bottom() is inclusive, so bottom() + 1 is the first row below the button.
            EXPECT_EQ(plus.bottom() + 1, bar.frameView->height() - 11);
        }
        // send: 10 from the box's trailing edge, 8 above its bottom, 30 × 30
        EXPECT_EQ(bar.sendButton->geometry(), QRect(361 - 10 - 30, bar.frameView->height() - 8 - 30, 30, 30));
    }
}

// Showing the same mode without a photo must drop the old thumbnail, shrink its view to 0 × 0 and
// bring the box back to the typing height of 107.
TEST(InputChatView, AThumbnailShownBeforeIsClearedWhenThePhotoGoes) {
    Bar b;
    b.show(ChatInputMode::typing, photo());
    EXPECT_EQ(b.bar.inputImageView->image(), photo());
    b.show(ChatInputMode::typing, std::nullopt);
    EXPECT_FALSE(b.bar.inputImageView->hasImage());
    EXPECT_EQ(b.bar.inputImageView->size(), QSize(0, 0));
    EXPECT_EQ(b.bar.frameView->height(), 46 + 61);
}

// Typing with no text, the box is 46 + 5 + 1 + 5 + 50 = 107. Forty lines pass the cap, so the text
// view stops at 140 and the bar is 20 + 46 + 11 + 140 = 217, where 11 is the 5 + 1 + 5 around the
// text.
TEST(InputChatView, TextEntryGrowsWithItsTextUpTo140) {
    Bar b;
    b.show(ChatInputMode::typing);
    const int empty = b.bar.height();
    b.bar.inputTextView->setText("one\ntwo\nthree");
    // setText does not resize the bar here; relayout measures it again.
    b.relayout();
    const int three = b.bar.height();
    EXPECT_GT(three, empty);
    QString many;
    for (int i = 0; i < 40; ++i) many += QStringLiteral("line %1\n").arg(i);
    b.bar.inputTextView->setText(many);
    b.relayout();
    EXPECT_EQ(b.bar.inputTextView->height(), 140);
    EXPECT_EQ(b.bar.height(), 20 + 46 + 11 + 140);
}

// States repeat and alternate, so the pulse is checked starting, staying on when recording is set
// twice, and stopping. The raw values 0 and 7 fall back to the send arrow.
TEST(SendInputButton, EachStateShowsItsSymbol) {
    struct Case { int state; const char* symbol; bool listening; };
    SendInputButton button;
    // 0 and 7 are numbers no state has: they show as send.
    for (auto c : {Case{1, "mic.fill", false}, Case{2, "square.fill", true}, Case{2, "square.fill", true},
                   Case{3, "arrow.up", false}, Case{0, "arrow.up", false}, Case{2, "square.fill", true},
                   Case{7, "arrow.up", false}, Case{int(SendButtonState::microphone), "mic.fill", false}}) {
        SCOPED_TRACE(c.state);
        button.setState(SendButtonState(c.state));
        EXPECT_EQ(button.iconImageView->symbol(), c.symbol);
        EXPECT_EQ(button.listeningView->isAnimating(), c.listening);
    }
    // 30 × 30 matches the send frame the layout test expects.
    EXPECT_EQ(button.sizeHint(), QSize(30, 30));
}

// The pulse lives in the frame view, not in the button, so its 50 × 50 reaches 10 past each side
// of the 30 × 30 button around a shared centre; letting mouse events through means taps on it fall
// to the views beneath.
TEST(SendInputButton, ListeningPulseIsCentredOnTheButtonAndTakesNoTaps) {
    Bar b;
    b.show(ChatInputMode::typing);
    auto* send = b.bar.sendButton.get();
    send->setState(SendButtonState::recording);
    ASSERT_EQ(send->listeningView->parentWidget(), b.bar.frameView.get());
    EXPECT_EQ(send->listeningView->size(), QSize(50, 50));
    EXPECT_EQ(send->listeningView->geometry().center(), send->geometry().center());
    EXPECT_TRUE(send->listeningView->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(InputChatView, EveryButtonReachesItsAction) {
    VirtualTime time;
    Bar b;
    // Editing with a photo, so the banner close and thumbnail close buttons have a place in the
    // layout.
    b.show(ChatInputMode::editing, photo());
    InputChatView& bar = b.bar;
    std::map<std::string, int> calls;
    bar.openKeyboardAction = [&] { ++calls["openKeyboard"]; };
    bar.closeImageAction = [&] { ++calls["closeImage"]; };
    bar.textAction = [&] { ++calls["text"]; };
    bar.imageAction = [&] { ++calls["image"]; };
    bar.plusAction = [&] { ++calls["plus"]; };
    bar.sendAction = [&] { ++calls["send"]; };
    bar.closeEditAction = [&] { ++calls["closeEdit"]; };
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {bar.openKeyboardButton, "openKeyboard"}, {bar.inputImageCloseButton, "closeImage"},
        {bar.textButton->button, "text"},         {bar.imageButton->button, "image"},
        {bar.plusButton, "plus"},                 {bar.sendButton, "send"},
        {bar.editCloseButton, "closeEdit"},
    };
    // Comparing the whole map fails both when a tap misses its own action and when it also reaches
    // another one.
    for (auto [button, name] : buttons) {
        SCOPED_TRACE(name);
        calls.clear();
        button->click();
        // Drains any deferred dispatch before the count is read.
        time.runUntilIdle();
        EXPECT_EQ(calls, (std::map<std::string, int>{{name, 1}}));
    }
    // Without closures a tap does nothing.
    InputChatView bare;
    bare.sendButton->click();
    time.runUntilIdle();
}

// Taps come at 0, 0.05 and 0.1 s. The first fires at once, the middle one is dropped, and the last
// fires once when the window ends at 0.3 s, two sends in all.
TEST(InputChatView, SendTapsAreThrottledKeepingTheLast) {
    VirtualTime time;
    InputChatView bar;
    std::vector<double> sent;
    bar.sendAction = [&] { sent.push_back(time.clock->now()); };
    const double start = time.clock->now();
    bar.sendButton->click();
    time.advance(0.05);
    bar.sendButton->click();
    time.advance(0.05);
    bar.sendButton->click();
    EXPECT_EQ(sent.size(), 1u);  // the first at once
    time.advance(1.0);
    ASSERT_EQ(sent.size(), 2u);  // and one more when the window ends
    EXPECT_NEAR(sent[0] - start, 0.0, 1e-6);
    EXPECT_NEAR(sent[1] - start, 0.3, 1e-6);
}

// The cases share one bar and run in order, so each begins where the one before left the toggle. A
// tap reports its half even when that half is already selected.
TEST(InputChatView, OutputToggleSelectsAHalfAndPlacesBoth) {
    VirtualTime time;
    Bar b;
    InputChatView& bar = b.bar;
    int text = 0, image = 0;
    bar.textAction = [&] { ++text; };
    bar.imageAction = [&] { ++image; };
    struct Case { QAbstractButton* button; bool textSelected; int texts, images; int gapLabel, gapHalves, trailing; };
    const Case cases[] = {
        {bar.imageButton->button, false, 0, 1, 3, 3, 0},
        {bar.textButton->button, true, 1, 1, 8, 5, 5},  // 7.5 points rounds to 8
        {bar.textButton->button, true, 2, 1, 8, 5, 5},  // tapping the selected half still reports it
    };
    for (const auto& c : cases) {
        c.button->click();
        // Lets any action waiting on virtual time fire before the counts are read.
        time.advance(0.5);
        b.relayout();
        QTest::qWait(400);  // the halves animate to their new widths
        ui::layoutIfNeeded(&bar);
        EXPECT_EQ(bar.textButton->nameLabel->isVisibleTo(bar.textButton), c.textSelected);
        EXPECT_EQ(bar.imageButton->nameLabel->isVisibleTo(bar.imageButton), !c.textSelected);
        EXPECT_EQ(text, c.texts);
        EXPECT_EQ(image, c.images);
        // Each gap is a left edge minus the inclusive right() + 1 of the view before it, checked
        // within 1.
        EXPECT_NEAR(bar.textButton->x() - (bar.outputLabel->geometry().right() + 1), c.gapLabel, 1);
        EXPECT_NEAR(bar.imageButton->x() - (bar.textButton->geometry().right() + 1), c.gapHalves, 1);
        EXPECT_NEAR(bar.actionFrame->width() - (bar.imageButton->geometry().right() + 1), c.trailing, 1);
    }
}

// The limit is read when a bar is built: the first bar is built under a limit of 10, so sixteen
// typed letters keep ten. A limit of 0 sets none, and all sixteen stay. The shared configuration
// is put back each time so other tests see it unchanged.
TEST(InputChatView, MaximumLengthComesFromTheChatLimit) {
    auto& limits = RemoteConfigManagerImpl::shared().limitConfigPublisher;
    const LimitConfigModel saved = limits.value();
    LimitConfigModel small = saved;
    small.chat = 10;
    limits.accept(small);
    InputChatView limited;
    limits.accept(saved);  // a later configuration does not change a bar already built

    limited.inputTextView->setFocus();
    QTest::keyClicks(limited.inputTextView, "abcdefghijklmnop");
    EXPECT_EQ(limited.inputTextView->text(), "abcdefghij");

    LimitConfigModel none = saved;
    none.chat = 0;
    limits.accept(none);
    InputChatView open;
    limits.accept(saved);
    QTest::keyClicks(open.inputTextView, "abcdefghijklmnop");
    EXPECT_EQ(open.inputTextView->text(), "abcdefghijklmnop");
}

TEST(InputChatView, ReturnKeyGoesToTheOwnersVeto) {
    InputChatView bar;
    std::vector<QString> asked;
    bool focusDropped = false;
    // The conversation screen's rule: "\n" closes the keyboard and inserts nothing.
    bar.inputTextView->setShouldChange([&](const QString&, ui::TextRange, const QString& replacement) {
        asked.push_back(replacement);
        if (replacement == "\n") {
            focusDropped = true;
            return false;
        }
        return true;
    });
    QTest::keyClicks(bar.inputTextView, "hi");
    QTest::keyClick(bar.inputTextView, Qt::Key_Return);
    EXPECT_EQ(bar.inputTextView->text(), "hi");
    EXPECT_TRUE(focusDropped);
    // back() on an empty vector is undefined, so emptiness stops the test first.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "\n");
}
