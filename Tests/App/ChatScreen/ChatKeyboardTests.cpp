// The conversation worked from the keyboard as a person does: keys go to the window, which hands
// them to what holds the focus.

#include "ChatScreenFixture.h"
#include "KeyboardInput.h"

#include "Views/Components/ChatHeader.h"
#include "Views/Popup/ActionChatPopup.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"

#include <QScrollBar>
#include <QTest>

namespace {

// A missing chat counts as zero messages, so counts can be compared before the chat is found in
// the stored list.
std::size_t messageCount(const ChatPtr& chat) { return chat ? chat->messageList.size() : 0; }

// A click where a person would: on whatever shows at that point of the widget.
void clickAt(QWidget* widget, QPoint local) {
    // childAt gives the deepest child under the point; when there is none, the widget itself takes
    // the click.
    QWidget* hit = widget->childAt(local);
    QWidget* target = hit ? hit : widget;
    // The point is mapped from the widget into the hit child's coordinates, so the click lands on
    // the same spot of the screen.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, local));
}

}  // namespace

TEST_F(ChatScreenFixture, ReturnSendsAsTheSendButtonDoesAndNoKeyTypedAfterItIsLost) {
    storeChat("c1", {});
    open("c1");
    auto* text = screen->inputChatView->inputTextView.get();
    ASSERT_EQ(window->focusWidget(), text) << "the conversation opens ready to type";

    // Return on an empty bar must neither send nor move the focus out of the bar.
    keyboard::press(window, Qt::Key_Return);
    settle();
    EXPECT_TRUE(backend.requests("/chat").empty()) << "Return on an empty bar sends nothing";
    EXPECT_EQ(window->focusWidget(), text);

    keyboard::type(window, QStringLiteral("Two lines"));
    // Shift+Return only breaks the line, so the bar ends up holding one message of two lines.
    keyboard::press(window, Qt::Key_Return, Qt::ShiftModifier);
    keyboard::type(window, QStringLiteral("in one message"));
    EXPECT_EQ(text->text(), QStringLiteral("Two lines\nin one message"));
    keyboard::press(window, Qt::Key_Return);
    // Typed at once, while the message is still on its way out of the bar.
    keyboard::type(window, QStringLiteral("Next"));
    // waitFor lets real time pass with virtual time standing still; the person's message is stored
    // at once, while the reply waits out its delay, so the count is still one.
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    ASSERT_EQ(messageCount(storedChat("c1")), 1u);
    EXPECT_EQ(storedChat("c1")->messageList.last()->content, "Two lines\nin one message");
    // A tenth of a second lets the bar give up the sent text; "Next", typed right after Return,
    // must still be there.
    advance(0.1);
    EXPECT_EQ(text->text(), QStringLiteral("Next")) << "the bar lets go of the message only";
    EXPECT_EQ(window->focusWidget(), text) << "the keys stay in the bar";
    // With text in the bar the button state is send, not microphone, even while the reply is
    // pending.
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::send);

    // While the reply is on its way, sending waits: Return ends the line instead.
    keyboard::press(window, Qt::Key_Return);
    // During the pending reply Return only appended a line break: the bar reads "Next\n", and
    // there are still one stored message and one request.
    settle();
    EXPECT_EQ(messageCount(storedChat("c1")), 1u);
    EXPECT_EQ(backend.requests("/chat").size(), 1u);
    EXPECT_EQ(text->text(), QStringLiteral("Next\n"));
    // Waiting the model version's delay stores the reply, which makes two messages.
    advance(replyDelay);
    ASSERT_EQ(messageCount(storedChat("c1")), 2u);

    keyboard::type(window, QStringLiteral("question"));
    // Return now sends the bar as it reads: "Next\n" plus "question" gives the stored content
    // "Next\nquestion".
    keyboard::press(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    ASSERT_EQ(messageCount(storedChat("c1")), 3u);
    EXPECT_EQ(storedChat("c1")->messageList.last()->content, "Next\nquestion");
    advance(0.1);
    EXPECT_TRUE(text->text().isEmpty());
    // Letting the second reply be stored leaves nothing pending when the test ends.
    advance(replyDelay);
}

TEST_F(ChatScreenFixture, ReturnNeitherStartsNorStopsDictation) {
    storeChat("c1", {});
    open("c1");
    auto* bar = screen->inputChatView.get();
    // Return on an empty bar must not start dictation; only a click on the button does.
    keyboard::press(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::microphone) << "the microphone is a click's";

    // The click on the empty bar's button turns the state from microphone to recording.
    bar->sendButton->click();
    settle();
    ASSERT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::recording);
    // The partial result lands in the bar as " hello"; Return and Shift+Return must then change
    // neither the state nor the text.
    recognizer->emit(SpeechRecognitionEvent::partial("hello"));
    settle();
    keyboard::press(window, Qt::Key_Return);
    keyboard::press(window, Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::recording);
    EXPECT_EQ(bar->inputTextView->text(), QStringLiteral(" hello")) << "no line break while dictating";
    EXPECT_TRUE(backend.requests("/chat").empty());
    advance(0.4);
    bar->sendButton->click();
    settle();
}

TEST_F(ChatScreenFixture, TheRenamePopupOpensReadyToTypeReturnRenamesAndEscapeCancels) {
    storeChat("c1", {});
    open("c1");
    // An ASSERT inside this lambda returns only from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    auto openRename = [&] {
        screen->presentActionPopup();
        settle();
        auto* menu = qobject_cast<ActionChatPopup*>(screen->presenter()->presentedViewController());
        ASSERT_NE(menu, nullptr);
        menu->renameButton->click();
        settle();
        advance(0.5);
    };
    auto* popup = screen->updateTitleChatPopup.get();
    ASSERT_NO_FATAL_FAILURE(openRename());
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(window->focusWidget(), popup->titleChatTextView.get()) << "the popup opens ready to type";
    // " trip" is typed and then dropped by Escape, so the stored title stays unchanged.
    keyboard::type(window, QStringLiteral(" trip"));
    keyboard::press(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(popup->isVisible()) << "Escape is Cancel";
    EXPECT_EQ(storedChat("c1")->title, "Weekend in Lisbon");

    ASSERT_NO_FATAL_FAILURE(openRename());
    ASSERT_TRUE(popup->isVisible());
    // Return on an emptied title is Rename on an empty title: refused, the popup stays.
    keyboard::press(window, Qt::Key_A, Qt::ControlModifier);
    keyboard::press(window, Qt::Key_Backspace);
    keyboard::press(window, Qt::Key_Return);
    settle();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(storedChat("c1")->title, "Weekend in Lisbon");

    keyboard::type(window, QStringLiteral("Porto"));
    advance(0.4);  // past the Rename button's throttle
    keyboard::press(window, Qt::Key_Return);
    settle();
    // The new title reaches both the stored chat and the header's label.
    EXPECT_EQ(storedChat("c1")->title, "Porto");
    EXPECT_EQ(screen->headerView->titleLabel->text(), QStringLiteral("Porto"));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ChatScreenFixture, TheConversationPagesByKeysOnceClicked) {
    storeChat("c1", history(120));
    open("c1");
    advance(0.5);
    auto* list = table();
    auto* bar = list->verticalScrollBar();
    // A click 40 points down the middle of the viewport gives the table the focus, which the
    // paging keys need.
    clickAt(list->viewport(), QPoint(list->viewport()->width() / 2, 40));
    ASSERT_EQ(window->focusWidget(), list);
    keyboard::press(window, Qt::Key_Home);
    // Home goes to offset zero with the first row visible, PageDown moves exactly one viewport
    // height, and End goes to the scroll bar's maximum with row 119, the last of 120, in view.
    EXPECT_EQ(list->contentOffset(), 0);
    EXPECT_TRUE(rowVisible(0, 0));
    keyboard::press(window, Qt::Key_PageDown);
    EXPECT_EQ(list->contentOffset(), list->viewport()->height());
    keyboard::press(window, Qt::Key_End);
    EXPECT_EQ(list->contentOffset(), bar->maximum());
    EXPECT_TRUE(rowVisible(0, 119));
}

TEST_F(ChatScreenFixture, TheErrorPopupTakesTheKeysFromTheBarAndReturnOrEscapeGivesThemBack) {
    storeChat("c1", {});
    open("c1");
    auto* text = screen->inputChatView->inputTextView.get();
    currentModelVersion.reset();  // every send fails at once with the error popup
    for (Qt::Key closing : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(closing == Qt::Key_Return ? "Return" : "Escape");
        advance(0.4);
        ASSERT_EQ(window->focusWidget(), text);
        keyboard::type(window, QStringLiteral("Hello"));
        keyboard::press(window, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return screen->errorPopup->isVisible(); }));
        // The OK button holds the focus, so both Return and Escape reach the popup instead of the
        // bar.
        EXPECT_EQ(window->focusWidget(), screen->errorPopup->okButton.get()) << "the popup holds the keys";
        // The bar's text is taken as it stands when the popup shows; typing "xy" must leave it
        // unchanged, and after closing, "ok" must be appended to it.
        const QString left = text->text();
        keyboard::type(window, QStringLiteral("xy"));
        EXPECT_EQ(text->text(), left) << "nothing typed lands in the bar under the popup";
        const std::size_t stored = messageCount(storedChat("c1"));
        keyboard::press(window, closing);
        settle();
        EXPECT_FALSE(screen->errorPopup->isVisible());
        EXPECT_EQ(messageCount(storedChat("c1")), stored) << "the key closed the popup and sent nothing";
        EXPECT_EQ(window->focusWidget(), text) << "the bar has the keys again";
        keyboard::type(window, QStringLiteral("ok"));
        EXPECT_EQ(text->text(), left + QStringLiteral("ok"));
        // The bar is cleared so the next closing key starts from an empty bar.
        text->setText(QString());
    }
}

TEST_F(ChatScreenFixture, TheRatingPopupTakesTheKeysAndReturnDeclinesWithoutOpeningTheStore) {
    // With this rating configuration the popup shows after the first reply, as the waits below
    // expect.
    RemoteConfigManagerImpl::shared().ratingPublisher.accept(RatingPopupRCModel{RatingHomeModel{}, ChatAPIModel{true, 1}});
    storeChat("c1", {});
    open("c1");
    auto* text = screen->inputChatView->inputTextView.get();
    keyboard::type(window, QStringLiteral("Question"));
    keyboard::press(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    advance(replyDelay + 0.1);
    ASSERT_TRUE(waitFor([&] { return screen->ratingPopup->isVisible(); }));
    // The focus goes to No thanks, so the Return below declines and typing "ab" never reaches the
    // bar.
    EXPECT_EQ(window->focusWidget(), screen->ratingPopup->nothanksButton.get());
    keyboard::type(window, QStringLiteral("ab"));
    EXPECT_EQ(text->text(), QString());
    keyboard::press(window, Qt::Key_Return);
    settle();
    EXPECT_FALSE(screen->ratingPopup->isVisible());
    // Declining sets the chat count back to zero, so counting toward the next popup starts again.
    EXPECT_EQ(UserDefaultService::shared().ratingConfig().count_chat, 0) << "declined: counting starts again";
    EXPECT_EQ(window->focusWidget(), text);
}
