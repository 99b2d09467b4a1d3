// The conversation worked with keys only: the focus comes back to the bar after the header's menu,
// Escape goes back unless the bar holds a message not sent, and Return while a reply is pending
// keeps the lines typed apart.

#include "ChatScreenFixture.h"
#include "KeyboardInput.h"

#include "Services/UnstoredMessages.h"
#include "Views/Chat/ChatRequestFlow.h"

#include "Views/Components/ChatHeader.h"
#include "Views/Popup/ActionChatPopup.h"
#include "Views/Popup/NotificationPopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"

class ChatFocusKeys : public ChatScreenFixture {
protected:
    QWidget* bar() const { return screen->inputChatView->inputTextView.get(); }
    QWidget* focused() const { return window->focusWidget(); }

    // Moves the focus back through the window's controls with Shift+Tab until it is on target.
    bool backtabTo(QWidget* target) {
        for (int i = 0; i < 40 && focused() != target; ++i) keyboard::press(window, Qt::Key_Backtab);
        return focused() == target;
    }

    // The conversation pushed over a root screen, as a tab pushes it, and settled past its first
    // focus; returns the root.
    ui::ViewController* openPushed(const std::string& id, const std::string& firstMessage = "") {
        ChatViewController::Dependencies deps;
        recognizer = std::make_shared<ScriptedSpeechRecognizer>();
        deps.speechToTextService = std::make_unique<SpeechToTextService>(recognizer, std::make_shared<TestMicrophone>());
        screen = new ChatViewController(std::move(deps));
        screen->setConversation(id, firstMessage);
        auto* root = new ui::ViewController();
        navigation = new ui::NavigationController(root);
        window->show();
        ui::setRootViewController(window, navigation);
        QApplication::setActiveWindow(window);
        settle();
        navigation->pushViewController(screen, false);
        settle();
        advance(0.7);
        return root;
    }
};

TEST_F(ChatFocusKeys, TheHeaderMenuGivesTheKeysBackToTheBarAfterARenameADeleteOrNoChoice) {
    storeChat("c1", {});
    open("c1");
    ASSERT_EQ(focused(), bar());
    struct Case {
        const char* name;
        std::function<void()> chooseInMenu;  // with the focus on the menu's first row
    };
    const Case cases[] = {
        {"no choice: Escape closes the menu", [&] { keyboard::press(window, Qt::Key_Escape); }},
        {"rename, then Return",
         [&] {
             keyboard::press(window, Qt::Key_Return);
             advance(0.5);
             ASSERT_TRUE(screen->updateTitleChatPopup->isVisible());
             ASSERT_EQ(focused(), screen->updateTitleChatPopup->titleChatTextView.get());
             keyboard::type(window, QStringLiteral(" trip"));
             advance(0.4);  // past the Rename button's throttle
             keyboard::press(window, Qt::Key_Return);
         }},
        {"rename, then Escape",
         [&] {
             keyboard::press(window, Qt::Key_Return);
             advance(0.5);
             ASSERT_TRUE(screen->updateTitleChatPopup->isVisible());
             keyboard::press(window, Qt::Key_Escape);
         }},
        {"delete, then Escape on the confirmation",
         [&] {
             keyboard::press(window, Qt::Key_Down);
             keyboard::press(window, Qt::Key_Return);
             advance(0.5);
             ASSERT_TRUE(screen->notificationPopup->isVisible());
             ASSERT_TRUE(screen->notificationPopup->isAncestorOf(focused()));
             keyboard::press(window, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(backtabTo(screen->headerView->actionButton.get()));
        keyboard::press(window, Qt::Key_Space);
        settle();
        auto* menu = qobject_cast<ActionChatPopup*>(screen->presenter()->presentedViewController());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isAncestorOf(focused())) << "the menu holds the keys";
        ASSERT_NO_FATAL_FAILURE(c.chooseInMenu());
        advance(0.5);
        EXPECT_EQ(screen->presenter()->presentedViewController(), nullptr);
        EXPECT_FALSE(screen->updateTitleChatPopup->isVisible());
        EXPECT_FALSE(screen->notificationPopup->isVisible());
        EXPECT_EQ(focused(), bar()) << "the bar has the keys again";
        keyboard::type(window, QStringLiteral("next"));
        EXPECT_EQ(screen->inputChatView->inputTextView->text(), QStringLiteral("next"));
        screen->inputChatView->inputTextView->setText(QString());
        advance(1);
    }
    EXPECT_EQ(storedChat("c1")->title, "Weekend in Lisbon trip");
}

// Escape with nothing over the screen is its back button; with a popup shown it closes the popup.
TEST_F(ChatFocusKeys, EscapeOnAPushedConversationClosesWhatIsOverItAndOtherwiseGoesBack) {
    storeChat("c1", {});
    ui::ViewController* root = openPushed("c1");
    ASSERT_EQ(focused(), bar());

    screen->showUpdateTitleChatPopup("c1", "Weekend in Lisbon");
    settle();
    keyboard::press(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(screen->updateTitleChatPopup->isVisible());
    EXPECT_EQ(navigation->topViewController(), screen.data()) << "Escape closed the popup only";

    keyboard::press(window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigation->topViewController(), root) << "Escape went back";
    EXPECT_TRUE(waitUntil([&] { return !screen; }, 5000));
}

// Escape is pressed by accident far more often than the back button: while the bar holds a message
// not sent, Escape keeps the screen and the message; a popup over it still closes first.
TEST_F(ChatFocusKeys, EscapeKeepsAConversationWhoseBarHoldsAnUnsentMessage) {
    storeChat("c1", {});
    ui::ViewController* root = openPushed("c1");
    ASSERT_EQ(focused(), bar());
    const QString message = QStringLiteral("A long message about the whole trip, still being written");
    keyboard::type(window, message);

    keyboard::press(window, Qt::Key_Escape);
    settle();
    ASSERT_EQ(navigation->topViewController(), screen.data()) << "Escape kept the screen";
    EXPECT_EQ(screen->inputChatView->inputTextView->text(), message) << "and the message";

    screen->showUpdateTitleChatPopup("c1", "Weekend in Lisbon");
    settle();
    keyboard::press(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(screen->updateTitleChatPopup->isVisible()) << "Escape closes the popup first";
    keyboard::press(window, Qt::Key_Escape);
    settle();
    ASSERT_EQ(navigation->topViewController(), screen.data());
    EXPECT_EQ(screen->inputChatView->inputTextView->text(), message);
    EXPECT_TRUE(storedChat("c1")->messageList.empty()) << "nothing was sent";

    // Once the bar is empty again, Escape goes back.
    ASSERT_EQ(focused(), bar());
    keyboard::press(window, Qt::Key_A, Qt::ControlModifier);
    keyboard::press(window, Qt::Key_Backspace);
    ASSERT_TRUE(screen->inputChatView->inputTextView->text().isEmpty());
    keyboard::press(window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigation->topViewController(), root) << "Escape went back";
    EXPECT_TRUE(waitUntil([&] { return !screen; }, 5000));
}

// A message sent from another screen's bar opens its conversation and goes out once that
// conversation comes through the chat list; a person who leaves before (by Escape or the back
// button) does not lose it: it goes out when the conversation arrives, and its reply is stored.
TEST_F(ChatFocusKeys, AFirstMessageWaitingForItsConversationIsSentWhenTheScreenIsLeftFirst) {
    const std::string first = "Plan a day in Porto";
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"Escape", [&] { keyboard::press(window, Qt::Key_Escape); }},
        {"back button",
         [&] {
             ui::Button* back = screen->headerView->backButton;
             QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
         }},
    };
    for (const auto& [road, leave] : roads) {
        SCOPED_TRACE(road);
        backend.clearRequests();
        storeChat("other", {});  // the new conversation is not listed yet
        ui::ViewController* root = openPushed("c1", first);
        ASSERT_TRUE(screen->inputChatView->inputTextView->text().isEmpty());
        leave();
        settle();
        ASSERT_EQ(navigation->topViewController(), root);
        ASSERT_TRUE(waitUntil([&] { return !screen; }, 5000)) << "the screen is gone";
        EXPECT_TRUE(backend.requests("/chat").empty());

        storeChat("c1", {});
        ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
        ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
        advance(replyDelay + 1);
        const MessageListPtr stored = storedChat("c1")->messageList.load();
        ASSERT_EQ(stored->size(), 2u);
        EXPECT_EQ((*stored)[0]->role, "user");
        EXPECT_EQ((*stored)[0]->content, first);
        EXPECT_EQ((*stored)[1]->role, "assistant");
        advance(1);
        EXPECT_EQ(backend.requests("/chat").size(), 1u) << "sent once";
    }
}

// A first message whose screen went first is kept whatever becomes of its sending, and nothing
// is left waiting: when the token step fails it stays in its conversation without a reply, and
// when its conversation never comes the wait ends after its time, with a line on the console.
TEST_F(ChatFocusKeys, AFirstMessageWhoseSendingFailsAfterItsScreenWentIsKeptAndNothingWaitsOn) {
    const std::string first = "Plan a day in Porto";
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"device-1", "old", 0});
    RouteFault refused;
    refused.status = 500;
    backend.setFault("/token", refused);
    auto leaveBeforeTheFirstOpen = [&](const std::string& id) {
        storeChat("other", {});  // the conversation is not listed yet
        openPushed(id, first);
        keyboard::press(window, Qt::Key_Escape);
        settle();
        ASSERT_TRUE(waitUntil([&] { return !screen; }, 5000)) << "the screen is gone";
        EXPECT_EQ(ChatRequestFlow::waitingFlowCount(), 1u);
    };

    leaveBeforeTheFirstOpen("c1");
    storeChat("c1", {});
    ASSERT_TRUE(waitFor([&] { return !backend.requests("/token").empty() && ChatRequestFlow::waitingFlowCount() == 0; }));
    advance(replyDelay + 1);
    const MessageListPtr stored = storedChat("c1")->messageList.load();
    ASSERT_EQ(stored->size(), 1u) << "the message, without a reply";
    EXPECT_EQ((*stored)[0]->content, first);
    EXPECT_TRUE(backend.requests("/chat").empty());

    leaveBeforeTheFirstOpen("c2");
    advance(ChatRequestFlow::listingPatience + 1);
    EXPECT_EQ(ChatRequestFlow::waitingFlowCount(), 0u);
    EXPECT_EQ(UnstoredMessages::count(), 0u);
    EXPECT_TRUE(logged("===> A message for conversation c2 was not saved"));
}

// While a reply is pending the send button shows that sending waits; a Return then ends the line,
// so quick lines stay apart, and once the reply is in one Return sends them as they read.
TEST_F(ChatFocusKeys, ReturnWhileAReplyIsPendingKeepsTheLinesApartAndSendsThemOnceItIsIn) {
    storeChat("c1", {});
    open("c1");
    auto* text = screen->inputChatView->inputTextView.get();
    auto* send = screen->inputChatView->sendButton.get();
    keyboard::type(window, QStringLiteral("message one"));
    keyboard::press(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    advance(0.1);
    EXPECT_FALSE(send->isEnabled()) << "the send button shows that sending waits";

    keyboard::type(window, QStringLiteral("message two"));
    keyboard::press(window, Qt::Key_Return);
    keyboard::type(window, QStringLiteral("message three"));
    keyboard::press(window, Qt::Key_Return);
    keyboard::press(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(text->text(), QStringLiteral("message two\nmessage three\n"));
    EXPECT_EQ(backend.requests("/chat").size(), 1u);
    EXPECT_FALSE(send->isEnabled());

    advance(replyDelay);
    ASSERT_EQ(storedChat("c1")->messageList.size(), 2u);
    EXPECT_TRUE(send->isEnabled());
    keyboard::press(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    ASSERT_EQ(storedChat("c1")->messageList.size(), 3u);
    EXPECT_EQ(storedChat("c1")->messageList.last()->content, "message two\nmessage three");
    advance(replyDelay);
}
