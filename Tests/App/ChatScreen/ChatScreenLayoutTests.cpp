#include "ChatScreenFixture.h"

#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"

#include "Widgets/ActivityIndicator.h"
#include "Widgets/Label.h"

#include <QTest>

namespace {

const std::string longReply =
    "Of course! Day one: wander through Alfama, ride tram 28 and have grilled sardines for lunch. In the evening, "
    "listen to fado in a small tavern, then walk down to the river to watch the sun set behind the bridge.";

// Where a widget is drawn, in another widget's coordinates.
QRect placeIn(QWidget* view, QWidget* within) { return QRect(view->mapTo(within, QPoint(0, 0)), view->size()); }

}  // namespace

// At a phone's width the conversation fills the window as it always has; in a wide window the
// messages and the input bar keep to the home page's centred column, also for what is typed
// and answered there.
TEST_F(ChatScreenFixture, AWideWindowKeepsTheMessagesAndTheBarInTheHomeColumn) {
    storeChat("c1", {message("1", "user", "Can you help me plan a weekend in Lisbon?"), message("2", "assistant", longReply)});
    open("c1");
    // The column's width is set when the screen is built (at the phone's scale here).
    const double column = widewindow::maximumColumnWidth * designScale();

    auto checkLayout = [&](int rows) {
        const int width = window->width();
        const QRect list = placeIn(table(), window);
        const QRect bar = placeIn(screen->inputChatView, window);
        const QRect box = placeIn(screen->inputChatView->frameView, window);
        EXPECT_NEAR(list.width(), std::min<double>(width, column), 1.0);
        EXPECT_NEAR(list.left(), (width - list.width()) / 2.0, 1.0) << "centred";
        EXPECT_EQ(bar.left(), list.left()) << "the bar keeps to the messages' column";
        EXPECT_EQ(bar.width(), list.width());
        EXPECT_EQ(box.left() - bar.left(), bar.right() - box.right()) << "the box sits in the middle of the bar";
        if (width == 393) {
            // today's phone layout: the list and the bar across the window, the box 16 in
            EXPECT_EQ(list.left(), 0);
            EXPECT_EQ(list.width(), 393);
            EXPECT_EQ(box.left(), 16);
            EXPECT_EQ(box.width(), 361);
        }
        for (int row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            auto* cell = dynamic_cast<ChatCell*>(table()->cellForRow(ui::IndexPath{0, row}));
            ASSERT_NE(cell, nullptr);
            if (cell->userView->isVisibleTo(cell)) {
                EXPECT_EQ(placeIn(cell->userView, window).right(), list.right() - 16) << "the person's side";
            } else {
                const QRect bubble = placeIn(cell->assistantView, window);
                EXPECT_EQ(bubble.left(), list.left() + 16) << "the reply's side";
                EXPECT_LE(bubble.right(), list.right() - 62 * std::min(1.0, designScale()) + 1);
            }
        }
    };

    for (QSize size : {QSize(393, 852), QSize(1920, 1080), QSize(1280, 800), QSize(320, 480), QSize(393, 852)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        settle();
        checkLayout(2);
    }

    // Typed and answered in the wide window.
    window->resize(1920, 1080);
    settle();
    QTest::mouseClick(screen->inputChatView->openKeyboardButton, Qt::LeftButton);
    settle();
    ASSERT_TRUE(screen->inputChatView->inputTextView->hasFocus());
    QTest::keyClicks(screen->inputChatView->inputTextView, "And Porto?");
    settle();
    checkLayout(2);
    QTest::mouseClick(screen->inputChatView->sendButton, Qt::LeftButton);
    settle();
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    advance(replyDelay + 0.5);
    ASSERT_EQ(storedChat("c1")->messageList.size(), 4u);
    table()->scrollToRow(ui::IndexPath{0, 3}, ui::ScrollPosition::bottom, false);
    settle();
    checkLayout(4);
}

// While a reply is read aloud its indicator sits at the bubble's end: the text keeps clear of
// it at every width, and a reply that is not read uses the whole bubble.
TEST_F(ChatScreenFixture, TheSpeakingIndicatorNeverCoversTheReplysLastWords) {
    storeChat("c1", {message("a", "assistant", longReply), message("b", "assistant", "Hi!")});
    ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"alloy", false});
    open("c1");
    for (QSize size : {QSize(393, 852), QSize(320, 480), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        for (int row : {0, 1}) {
            SCOPED_TRACE(row);
            // "Read" from the message's menu.
            for (const ui::ContextMenuAction& action : screen->contextMenuActions(ui::IndexPath{0, row}))
                if (action.title == QStringLiteral("Read")) action.handler();
            settle();
            auto* cell = dynamic_cast<ChatCell*>(table()->cellForRow(ui::IndexPath{0, row}));
            ASSERT_NE(cell, nullptr);
            ASSERT_TRUE(cell->loadingSpeechView->isAnimating());
            const QRect text = placeIn(cell->assistantTextMessageLabel, cell);
            const QRect indicator = placeIn(cell->loadingSpeechView, cell);
            const QRect bubble = placeIn(cell->assistantView, cell);
            EXPECT_FALSE(text.intersects(indicator)) << "text " << text.right() << " indicator " << indicator.left();
            EXPECT_TRUE(bubble.contains(indicator));
            auto* other = dynamic_cast<ChatCell*>(table()->cellForRow(ui::IndexPath{0, 1 - row}));
            ASSERT_NE(other, nullptr);
            EXPECT_FALSE(other->loadingSpeechView->isAnimating());
            EXPECT_EQ(placeIn(other->assistantTextMessageLabel, other).right(),
                      placeIn(other->assistantView, other).right() - 8)
                << "a reply not read aloud uses the whole bubble";
        }
        screenshot(QStringLiteral("chatscreen_speaking-%1").arg(size.width()));
    }
}
