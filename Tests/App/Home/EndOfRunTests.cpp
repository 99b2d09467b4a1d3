// The end of a run by each road a person takes (the window closed, a signal), with chats held while
// another program locks the history, and with a message sent but not stored yet.

#include "EndOfRunFixture.h"
#include "FullDisk.h"
#include "KeyboardInput.h"

#include "Services/UnstoredMessages.h"
#include "Views/Components/ChatHeader.h"

#include <QElapsedTimer>
#include <QTest>

#include <unistd.h>

class EndOfRunByRoad : public EndOfRun, public ::testing::WithParamInterface<EndRoad> {};

// The lock goes a moment before the end, before a retry found it gone: the end stores what was
// held, once.
TEST_P(EndOfRunByRoad, ChatsHeldWhileTheHistoryWasLockedAreStoredOnceTheLockHasGone) {
    if (startedIgnoring(GetParam().signalNumber)) GTEST_SKIP() << GetParam().name << " is ignored by this process";
    launchLocked();
    const std::string id = sendAndGetTheReply(QStringLiteral("Plan a trip"));
    advance(3.0);
    ASSERT_EQ(historyInFile()->chatList.size(), 1u) << "the file takes nothing while it is locked";

    lock->release();
    QTest::qWait(1000);
    ASSERT_TRUE(ModelManagerImpl::shared().isChatHistoryHeld()) << "no retry came between";
    if (GetParam().signalNumber) ::kill(::getpid(), GetParam().signalNumber);
    else window->close();
    ASSERT_TRUE(waitUntil([&] { return quits > 0; })) << "the run ends";
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(guard->isAsking()) << "nothing to ask: the file was free";

    const ChatPtr stored = conversationInFile(id);
    ASSERT_NE(stored, nullptr);
    const auto contents = contentsOf(*stored);
    ASSERT_EQ(contents.size(), 2u) << "the message and its reply, once";
    EXPECT_EQ(contents[0], "user: Plan a trip");
    EXPECT_EQ(stored->messageList.at(1)->role, "assistant");
    ASSERT_NE(conversationInFile("1600000000"), nullptr) << "what the file held is kept";
    EXPECT_EQ(conversationInFile("1600000000")->messageList.size(), 2u);
    EXPECT_FALSE(ModelManagerImpl::shared().isChatHistoryHeld());
    EXPECT_FALSE(loggedMatching("not saved"));
    EXPECT_EQ(exitCode, 0);
}

// Nothing changed while another program holds the history: nothing can be lost, so the end makes
// no try at the file, which would wait for the lock, and the run ends with success.
TEST_P(EndOfRunByRoad, NothingChangedUnderALockEndsWithoutWaitingForTheFile) {
    if (startedIgnoring(GetParam().signalNumber)) GTEST_SKIP() << GetParam().name << " is ignored by this process";
    launchLocked();
    ASSERT_EQ(ModelManagerImpl::shared().heldChangeCount(), 0u);
    guard->patience = std::chrono::seconds(30);  // what a try at the file would wait for the lock

    QElapsedTimer clock;
    clock.start();
    if (GetParam().signalNumber) ::kill(::getpid(), GetParam().signalNumber);
    else window->close();
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }, 60000)) << "the run ends";
    EXPECT_LT(clock.elapsed(), 15000) << "the end waited for the lock";
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(guard->isAsking());
    EXPECT_FALSE(loggedMatching("not saved"));
    EXPECT_EQ(historyInFile()->chatList.size(), 1u) << "the file is as it was";
}

INSTANTIATE_TEST_SUITE_P(Roads, EndOfRunByRoad, ::testing::ValuesIn(endRoads),
                         [](const ::testing::TestParamInfo<EndRoad>& info) { return std::string(info.param.name); });

// Nobody can be asked at a signal: when the last try cannot store what is held, the run ends all
// the same and the terminal says how much was lost and why. A lock is never taken from the other
// program, which the last try waits for with its full patience; a full disk refuses at once, and
// the file keeps what it had.
struct LastTry {
    const char* name;
    bool diskFull;      // the lock went, but the file cannot grow
    const char* why;    // the reason the terminal gives
};

void PrintTo(const LastTry& last, std::ostream* out) { *out << last.name; }

class ASignalWhenTheLastTryFails : public EndOfRun, public ::testing::WithParamInterface<LastTry> {};

TEST_P(ASignalWhenTheLastTryFails, SaysHowManyChangesWereNotSavedAndWhy) {
    launchLocked();
    sendAndGetTheReply(QStringLiteral("Plan a trip"));
    const std::size_t held = ModelManagerImpl::shared().heldChangeCount();
    ASSERT_GE(held, 3u) << "the conversation, the message and its reply";
    std::unique_ptr<FullDisk> full;
    if (GetParam().diskFull) {
        lock->release();
        full = std::make_unique<FullDisk>(1);
    }

    QElapsedTimer clock;
    clock.start();
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }, 30000));
    if (!GetParam().diskFull)
        EXPECT_GE(clock.elapsed(), QuitGuard::lastTryPatience.count() * 9 / 10) << "the last try waited for the lock";
    full.reset();
    EXPECT_TRUE(loggedMatching("^Error: " + std::to_string(held) +
                               " changes to the chat history were not saved: the file .*chat-history\\.sqlite3 " +
                               GetParam().why + " \\(.+\\)$"));
    const ChatListSnapshot inFile = historyInFile();
    ASSERT_NE(inFile, nullptr) << "the file still reads";
    ASSERT_EQ(inFile->chatList.size(), 1u);
    EXPECT_EQ(inFile->chatList[0]->messageList.size(), 2u);
    EXPECT_TRUE(ModelManagerImpl::shared().isChatHistoryHeld()) << "nothing was written around the file";
    EXPECT_EQ(exitCode, QuitGuard::unsavedExitCode) << "a script or session manager can tell";
}

INSTANTIATE_TEST_SUITE_P(Files, ASignalWhenTheLastTryFails,
                         ::testing::Values(LastTry{"still_locked", false, "is locked by another program"},
                                           LastTry{"disk_full", true, "could not be written"}),
                         [](const ::testing::TestParamInfo<LastTry>& info) { return std::string(info.param.name); });

// What a person can answer when the window is closed while the file is still locked.
struct ClosingAnswer {
    enum class Answer { wait, returnKey, escape, quitWithoutSaving, lockGoesMeanwhile };
    const char* name;
    Answer answer;
    bool quits;          // the run ends at the answer
    bool savedAtTheEnd;  // the message is in the file once the run has ended
};

void PrintTo(const ClosingAnswer& answer, std::ostream* out) { *out << answer.name; }

class WindowClosedWhileLocked : public EndOfRun, public ::testing::WithParamInterface<ClosingAnswer> {
protected:
    void answer(SystemQuestionPopup& asked) {
        switch (GetParam().answer) {
        case ClosingAnswer::Answer::wait: return click(asked.acceptButton);
        case ClosingAnswer::Answer::returnKey: return keyboard::press(window, Qt::Key_Return);
        case ClosingAnswer::Answer::escape: return keyboard::press(window, Qt::Key_Escape);
        case ClosingAnswer::Answer::quitWithoutSaving: return click(asked.declineButton);
        case ClosingAnswer::Answer::lockGoesMeanwhile:
            lock->release();
            return advance(ModelManagerImpl::chatHistoryRetryInterval);
        }
    }
};

TEST_P(WindowClosedWhileLocked, TheWindowAsksAndEachAnswerDoesWhatItSays) {
    launchLocked();
    const std::string id = sendAndGetTheReply(QStringLiteral("Plan a trip"));
    advance(1.0);

    window->close();
    settle();
    SystemQuestionPopup* asked = question();
    ASSERT_NE(asked, nullptr) << "the window asks before closing over unsaved chats";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(asked->subtitleLabel->text().contains(QStringLiteral("\"chat-history.sqlite3\" is still locked by another program")))
        << asked->subtitleLabel->text().toStdString();
    EXPECT_EQ(asked->acceptButton->title(), QStringLiteral("Wait"));
    EXPECT_EQ(asked->declineButton->title(), QStringLiteral("Quit without saving"));
    window->close();
    settle();
    EXPECT_EQ(questions().size(), 1u) << "asked once";
    // Keys typed meanwhile stay with the question: none reach the conversation's bar.
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    keyboard::type(window, QStringLiteral("xy"));
    EXPECT_TRUE(chat->inputChatView->inputTextView->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), asked->acceptButton.get()) << "the keys are on Wait";

    answer(*asked);
    settle();
    ASSERT_TRUE(waitUntil([&] { return !question(); })) << "the question goes with the answer";
    EXPECT_EQ(quits, GetParam().quits ? 1 : 0);
    if (!GetParam().quits) {
        // The window stays, with the keys back in the conversation's bar, and the retries go
        // on: the lock going is enough to store it all.
        ASSERT_TRUE(window && window->isVisible());
        keyboard::type(window, QStringLiteral("ok"));
        EXPECT_EQ(chat->inputChatView->inputTextView->text(), QStringLiteral("ok"));
        advance(2 * ModelManagerImpl::chatHistoryRetryInterval);
        EXPECT_EQ(historyInFile()->chatList.size(), 1u);
        lock->release();
        advance(ModelManagerImpl::chatHistoryRetryInterval);
        EXPECT_FALSE(ModelManagerImpl::shared().isChatHistoryHeld());
        ASSERT_TRUE(window && window->isVisible()) << "waiting closed nothing";
        // Closed again, with nothing left to keep, the window closes without a question.
        window->close();
        ASSERT_TRUE(waitUntil([&] { return quits > 0; }));
        EXPECT_EQ(question(), nullptr);
    }
    EXPECT_EQ(exitCode, GetParam().savedAtTheEnd ? 0 : QuitGuard::unsavedExitCode);
    const ChatPtr stored = conversationInFile(id);
    if (!GetParam().savedAtTheEnd) {
        EXPECT_EQ(stored, nullptr) << "quitting without saving saved nothing";
        EXPECT_EQ(historyInFile()->chatList.size(), 1u);
        EXPECT_TRUE(loggedMatching("^Error: [0-9]+ changes to the chat history were not saved"));
        return;
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(contentsOf(*stored).size(), 2u);
    EXPECT_EQ(contentsOf(*stored).front(), "user: Plan a trip");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WindowClosedWhileLocked,
    ::testing::Values(ClosingAnswer{"Wait", ClosingAnswer::Answer::wait, false, true},
                      ClosingAnswer{"Return_on_Wait", ClosingAnswer::Answer::returnKey, false, true},
                      ClosingAnswer{"Escape", ClosingAnswer::Answer::escape, false, true},
                      ClosingAnswer{"Quit_without_saving", ClosingAnswer::Answer::quitWithoutSaving, true, false},
                      ClosingAnswer{"lock_goes_while_asking", ClosingAnswer::Answer::lockGoesMeanwhile, true, true}),
    [](const ::testing::TestParamInfo<ClosingAnswer>& info) { return std::string(info.param.name); });

// A message sent from the AI tab's bar waits for its access token when the run ends by a signal:
// with its conversation left at once (Return, then Escape) or still open. It is in the file, once,
// without its reply.
class SignalWhileAMessageWaits : public EndOfRun, public ::testing::WithParamInterface<bool> {};

TEST_P(SignalWhileAMessageWaits, TheMessageIsStoredOnce) {
    const bool leftAtOnce = GetParam();
    // The stored token is too old: the send asks for a new one, which does not come.
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"device-1", "old", 0});
    backend.holdRoute("/token");
    openMainTabs();

    const std::string id = sendFromHome(QStringLiteral("Plan a trip"));
    if (leftAtOnce) {
        // As soon as the conversation has slid in: its first open is still to come.
        ASSERT_TRUE(waitUntil([&] { return screen && !screen->isVisible(); }));
        keyboard::press(window, Qt::Key_Escape);
        time.runUntilIdle();  // the back button's tap, not the first open's delay
        ASSERT_EQ(navigation->topViewController(), tabbar) << "left before its first open";
        ASSERT_TRUE(waitUntil([&] { return !pushedChat() && UnstoredMessages::count() == 0; })) << "the screen is gone";
    } else {
        advance(0.3);  // the conversation's first open sent it: its token is asked for
        ASSERT_TRUE(waitUntil([&] { return !backend.requests("/token").empty(); }));
    }
    EXPECT_TRUE(backend.requests("/chat").empty());

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }));
    const ChatPtr stored = conversationInFile(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(contentsOf(*stored), std::vector<std::string>{"user: Plan a trip"});
    EXPECT_EQ(UnstoredMessages::count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Conversation, SignalWhileAMessageWaits, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "left_at_once" : "still_open");
                         });
