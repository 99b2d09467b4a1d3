#include "HistoryLock.h"
#include "HomeFixture.h"
#include "KeyboardInput.h"

#include "Views/Tabbar/TabbarViewController.h"
#include "ShownNotices.h"
#include "Widgets/Label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

bool showsLabel(QWidget* root, const QString& text) {
    for (auto* label : root->findChildren<ui::Label*>())
        if (label->isVisible() && label->text() == text) return true;
    return false;
}

}  // namespace

// Another program holds the history file for writing when the app starts, as a database browser
// left in a transaction does.
class LockedHistoryAtLaunch : public HomeFixture {
protected:
    void TearDown() override {
        if (lock) lock->release();
        // The shared manager must not go on holding changes into the next test's folder.
        if (ModelManagerImpl::shared().isChatHistoryHeld()) time.advance(ModelManagerImpl::chatHistoryRetryInterval);
        EXPECT_FALSE(ModelManagerImpl::shared().isChatHistoryHeld());
        HomeFixture::TearDown();
    }

    std::unique_ptr<HistoryLock> lock;
};

TEST_F(LockedHistoryAtLaunch, TheMainScreenSaysSoAndAMessageSentMeanwhileIsStoredOnceTheLockGoes) {
    storeChats({chat("1600000000", Clock::nowSeconds() - 3600, "Earlier", "", {"Hi", "Hello"})});
    lock = std::make_unique<HistoryLock>(ChatHistoryStore::defaultPath(), HistoryLock::Kind::writeTransaction);
    // What the launch does (the shared manager was made before this test's folder).
    const double launchedAt = time.scheduler->now();
    ModelManagerImpl::shared().loadChatHistory();
    constexpr double interval = ModelManagerImpl::chatHistoryRetryInterval;
    // When the next try is due, as long as the file is held: soon after the launch, then twice as
    // long after each try, up to every interval.
    auto nextTry = [&] {
        double due = launchedAt + ModelManagerImpl::chatHistoryFirstRetryDelay;
        for (double delay = 2 * ModelManagerImpl::chatHistoryFirstRetryDelay; due <= time.scheduler->now();
             delay = std::min(2 * delay, interval))
            due += delay;
        return due;
    };

    openTabs();
    ASSERT_TRUE(waitUntil([&] { return !shownNotices(window).isEmpty(); }));
    const QString notice = shownNotices(window).front();
    EXPECT_TRUE(notice.contains(QStringLiteral("\"chat-history.sqlite3\" is locked by another program")))
        << notice.toStdString();
    screenshot(QStringLiteral("locked-history-notice"));

    // The person asks on the AI tab's bar, with the keyboard, and the conversation goes on.
    ASSERT_NE(screen, nullptr);
    ChatViewController* chat = sendWithReturn(QStringLiteral("Plan a trip"));
    ASSERT_NE(chat, nullptr) << "the conversation opens";
    auto conversation = [&] {
        for (const ChatPtr& c : storedChats())
            if (c->id == chat->conversationId()) return c;
        return ChatPtr();
    };
    ASSERT_TRUE(waitUntil([&] {
        advance(0.05);
        return conversation() && conversation()->messageList.size() >= 2;
    })) << "the message and its reply";
    advance(3.0);  // the reply is written out
    EXPECT_TRUE(showsLabel(chat, QStringLiteral("Plan a trip")));
    EXPECT_FALSE(chat->errorPopup->isVisible());
    screenshot(QStringLiteral("locked-history-conversation"));

    // Tried again while the lock stays: the file takes nothing.
    advance(2 * interval);
    ASSERT_EQ(historyInFile()->chatList.size(), 1u);
    EXPECT_TRUE(time.scheduler->hasWorkDueAt(nextTry())) << "tried again while the file is held";

    // The lock goes: at the next try the history is taken up, with all that was sent meanwhile.
    lock->release();
    advance(interval);
    const ChatListSnapshot inFile = historyInFile();
    ASSERT_NE(inFile, nullptr);
    ASSERT_EQ(inFile->chatList.size(), 2u);
    EXPECT_EQ(inFile->chatList[0]->id, chat->conversationId());
    const MessageListPtr messages = inFile->chatList[0]->messageList.load();
    ASSERT_GE(messages->size(), 2u);
    EXPECT_EQ(messages->at(0)->content, "Plan a trip");
    EXPECT_EQ(messages->at(1)->role, "assistant");
    EXPECT_EQ(inFile->chatList[1]->title, "Earlier");
    EXPECT_EQ(inFile->chatList[1]->messageList.size(), 2u);
    EXPECT_EQ(*ModelManagerImpl::shared().chatListPublisher.value(), *inFile) << "the screens show what is stored";
    EXPECT_FALSE(time.scheduler->hasWorkDueAt(nextTry())) << "no retry once the history is taken up";
}

// Another program takes the history while the app runs. With the app's own patience for a lock,
// a message sent meanwhile shows as soon as one sent before the lock did: the window does not
// wait the lock out.
using LockedHistoryMidRun = LockedHistoryAtLaunch;

TEST_F(LockedHistoryMidRun, AMessageSentMeanwhileShowsWithoutWaitingForTheLock) {
    ASSERT_EQ(ChatHistoryStore::busyTimeout(), ChatHistoryStore::defaultBusyTimeout);
    auto* tabbar = openTabs();
    ASSERT_NE(screen, nullptr);
    // Return in the AI tab's bar until the message shows in its conversation, on the wall clock;
    // then back to the AI tab.
    auto secondsUntilShown = [&](const QString& text) {
        QTest::mouseClick(barView()->openKeyboardButton, Qt::LeftButton);
        settle();
        keyboard::type(window, text);
        QElapsedTimer clock;
        clock.start();
        keyboard::press(window, Qt::Key_Return);
        QPointer<ChatViewController> chat = pushedChat();
        EXPECT_NE(chat, nullptr) << "the conversation opens";
        EXPECT_TRUE(waitUntil([&] {
            advance(0.05);
            return chat && showsLabel(chat, text);
        })) << text.toStdString();
        const double seconds = clock.elapsed() / 1000.0;
        advance(1.0);  // the reply
        keyboard::press(window, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == tabbar; }));
        return seconds;
    };

    const double unlocked = secondsUntilShown(QStringLiteral("Hello there"));
    lock = std::make_unique<HistoryLock>(ChatHistoryStore::defaultPath(), HistoryLock::Kind::writeTransaction);
    const double locked = secondsUntilShown(QStringLiteral("Plan a trip"));
    EXPECT_TRUE(ModelManagerImpl::shared().isChatHistoryHeld()) << "the lock was met and the history held";
    EXPECT_LT(locked, unlocked + 0.5) << "unlocked " << unlocked << " s, locked " << locked << " s";
}
