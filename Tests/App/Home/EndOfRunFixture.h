#pragma once

// The app's end as main wires it, over the main tabs, for the end-of-run tests.

#include "HistoryLock.h"
#include "HomeFixture.h"

#include "QuitGuard.h"
#include "System/QuitSignals.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Views/Tabbar/TabbarViewController.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <vector>

inline std::vector<std::string> contentsOf(const ChatModel& chat) {
    std::vector<std::string> contents;
    const MessageListPtr messages = chat.messageList.load();
    for (const MessagePtr& message : *messages) contents.push_back(message->role + ": " + message->content);
    return contents;
}

// The conversation with this id as the file holds it; null when the file does not hold it.
inline ChatPtr conversationInFile(const std::string& id) {
    const ChatListSnapshot list = historyInFile();
    if (!list) return nullptr;
    for (const ChatPtr& chat : list->chatList)
        if (chat->id == id) return chat;
    return nullptr;
}

// The app's end over the main tabs: the guard watches the window and the signals as main wires
// them; quitting the application is only counted.
class EndOfRun : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        guard = std::make_unique<QuitGuard>([] { return &ModelManagerImpl::shared(); });
        guard->quitApplication = [this](int code) {
            ++quits;
            exitCode = code;
        };
        guard->exitAtOnce = [this](int code) {
            ++exitsAtOnce;
            exitCode = code;
        };
        guard->listenTo(signals);
    }

    void TearDown() override {
        if (lock) lock->release();
        backend.releaseRoute("/token");
        auto& manager = ModelManagerImpl::shared();
        if (manager.isChatHistoryHeld()) EXPECT_TRUE(manager.saveHeldChanges(std::chrono::milliseconds(1000)).ok());
        guard.reset();
        HomeFixture::TearDown();
    }

    void openMainTabs() {
        tabbar = openTabs();
        guard->watchWindow(window);
        ASSERT_NE(screen, nullptr);
    }

    // Another program holds the history for writing when the app starts; it had one conversation.
    void launchLocked() {
        storeChats({chat("1600000000", Clock::nowSeconds() - 3600, "Earlier", "", {"Hi", "Hello"})});
        lock = std::make_unique<HistoryLock>(ChatHistoryStore::defaultPath(), HistoryLock::Kind::writeTransaction);
        ModelManagerImpl::shared().loadChatHistory();
        ASSERT_TRUE(ModelManagerImpl::shared().isChatHistoryHeld());
        openMainTabs();
    }

    // Typed in the AI tab's bar and sent with Return: the conversation it opens.
    std::string sendFromHome(const QString& text) {
        ChatViewController* chat = sendWithReturn(text);
        EXPECT_NE(chat, nullptr) << "the conversation opens";
        return chat ? chat->conversationId() : std::string();
    }

    // The same message sent and answered: the conversation as the screens show it.
    std::string sendAndGetTheReply(const QString& text) {
        const std::string id = sendFromHome(text);
        EXPECT_TRUE(waitUntil([&] {
            advance(0.05);
            for (const ChatPtr& c : storedChats())
                if (c->id == id) return c->messageList.size() >= 2;
            return false;
        })) << "the message and its reply";
        return id;
    }

    // The questions shown in the window (an answered one is hidden before it goes).
    std::vector<SystemQuestionPopup*> questions() const {
        std::vector<SystemQuestionPopup*> shown;
        if (window)
            for (auto* popup : window->findChildren<SystemQuestionPopup*>())
                if (popup->isVisible()) shown.push_back(popup);
        return shown;
    }
    SystemQuestionPopup* question() const { return questions().empty() ? nullptr : questions().front(); }

    bool loggedMatching(const std::string& pattern) const {
        const std::regex expected(pattern);
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return std::regex_search(l, expected); });
    }

    QuitSignals signals;
    std::unique_ptr<QuitGuard> guard;
    std::unique_ptr<HistoryLock> lock;
    QPointer<TabbarViewController> tabbar;
    int quits = 0;
    int exitsAtOnce = 0;  // ends from inside loops that did not return
    int exitCode = -1;  // what the run ended with
};

// A road that ends the run, as a person takes it: the window closed, or a signal.
struct EndRoad {
    const char* name;
    int signalNumber;  // 0: the window is closed
};

inline void PrintTo(const EndRoad& road, std::ostream* out) { *out << road.name; }

inline const EndRoad endRoads[] = {{"window_closed", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// Whether the process was started ignoring the signal (nohup, a background job): it then stays
// ignored, and the road cannot be taken here.
inline bool startedIgnoring(int signalNumber) {
    struct sigaction now {};
    return signalNumber && sigaction(signalNumber, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}


inline void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
