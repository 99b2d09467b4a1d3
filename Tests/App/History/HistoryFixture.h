/*
 * Gives each history test a fresh start. It creates the shared tab bar model, waits for remote
 * configuration on virtual time, publishes a catalogue with the single version v1 and makes it
 * current, and turns off the tab bar popup and the chat-home flag. It also captures every log
 * line, stores an empty chat list and creates a phone-sized main window. Tests then store chats
 * with store(), build the Chat tab with open(), and call settle() after each change so posted
 * events, virtual timers and layout catch up. TearDown deletes the window, flushes deferred
 * deletions, restores the previous log sink and clears both model versions.
 */
#pragma once

#include "EventLoop.h"
#include "ScreenFixtureSupport.h"
#include "Screenshots.h"
#include "TestMicrophone.h"
#include "VirtualTime.h"

#include "Bases/TabbarViewModel.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "SpeechToTextService.h"
#include "Views/TabChat/TabChatViewController.h"

#include "Audio/AudioCapture.h"
#include "Speech/ScriptedSpeechRecognizer.h"

#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The Chat tab on a phone-sized window inside a navigation stack, on virtual time, with one
// configured model version ("v1") and whatever history the test stores.
class HistoryFixture : public ::testing::Test {
protected:
    // Seconds in one day; chat dates are whole seconds (now() reads Clock::nowSeconds()), so tests
    // place chats in age groups with offsets such as now() - 3 * day.
    static constexpr std::int64_t day = 86400;

    void SetUp() override {
        // Called only for its side effect of creating the shared tab bar model before the
        // configuration and the model manager are driven.
        TabbarViewModel::shared();
        auto& config = RemoteConfigManagerImpl::shared();
        // A fatal failure here returns from SetUp, and gtest then skips the test body.
        ASSERT_TRUE(screenfixture::awaitConfiguration(time, 10000));
        ModelConfigModel catalogue;
        catalogue.name = "Oxu";
        catalogue.versions = {version("v1")};
        // With v1 as the only version, a chat whose modelID is anything else finds no version.
        config.modelConfigPublisher.accept(catalogue);
        currentModelVersion = version("v1");
        auto& manager = ModelManagerImpl::shared();
        manager.showTabbarPopupPublisher.accept(false);
        manager.hasChatHomePublisher.accept(false);
        // The old sink is kept so TearDown can put it back; every line logged during the test
        // lands in logs for the tests to search.
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        // Runs before the window exists, so the settle() inside store() skips layout here.
        store({});
        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
    }

    void TearDown() override {
        // window is a QPointer, so data() yields the raw pointer to delete, and every QPointer
        // left to a destroyed object reads as null afterwards.
        delete window.data();
        // Runs pending deleteLater requests now rather than in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oxulog::setSink(previousSink);
        // These versions live outside the fixture, so they are reset here to keep one test's
        // choice out of the next.
        currentModelVersion.reset();
        pendingModelVersion.reset();
    }

    // version("v1") yields type "Oxu v1". The avatar string is no address, so a card for v1 shows
    // no picture unless a test installs a catalogue with another avatar.
    static ModelVersionModel version(const std::string& id) {
        ModelVersionModel v;
        v.id = id;
        v.type = "Oxu " + id;
        v.avatar = "not an address";
        return v;
    }

    std::int64_t now() const { return Clock::nowSeconds(); }

    // With both title and tutorID empty the title becomes "Chat " + id; with a tutor an empty
    // title stays empty. A non-empty lastMessage becomes one assistant message with id "m-" + id,
    // and edited is used for both dates. Example: chat("a", t) gives title "Chat a", model v1, no
    // messages.
    static ChatPtr chat(const std::string& id, std::int64_t edited, std::string title = "", std::string tutorID = "",
                        std::string modelID = "v1", std::string lastMessage = "") {
        std::vector<MessagePtr> messages;
        if (!lastMessage.empty()) messages.push_back(makeMessage(MessageModel("m-" + id, "assistant", lastMessage, std::nullopt)));
        if (title.empty() && tutorID.empty()) title = "Chat " + id;
        return makeChat(ChatModel(id, edited, edited, std::move(title),
                                  std::move(modelID), std::move(tutorID), std::nullopt, std::move(messages)));
    }

    // Stores the chat list "1" with these chats (sorted newest first, as the manager keeps it).
    void store(std::vector<ChatPtr> chats) {
        // Newest first. stable_sort keeps the given order among chats with equal edit dates.
        std::stable_sort(chats.begin(), chats.end(), [](const ChatPtr& a, const ChatPtr& b) { return a->editedDate > b->editedDate; });
        auto& manager = ModelManagerImpl::shared();
        // The list is saved inside one store transaction. A failed write stops the test with the
        // store's error message.
        const auto written = writeChatStore([&](ChatHistoryStore::Transaction& transaction) {
            return manager.saveChatList(transaction, makeChatList(ChatListModel("1", std::move(chats))));
        });
        ASSERT_TRUE(written.ok()) << written.error().message;
        // Lets subscribers to the manager's list apply the new chats before the test goes on.
        settle();
    }

    TabChatViewController* open() {
        TabChatViewController::Dependencies deps;
        // The Chat tab's speech service is built from a scripted recognizer and the test
        // microphone.
        deps.speechToTextService =
            std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(), std::make_shared<TestMicrophone>());
        screen = new TabChatViewController(std::move(deps));
        navigation = new ui::NavigationController(screen);
        window->show();
        // The window is shown before the navigation controller becomes its root; settle() then
        // lays everything out.
        ui::setRootViewController(window, navigation);
        settle();
        return screen;
    }

    // Three passes, so that work started by one pass (a posted event, a virtual timer, a layout)
    // is handled by the next. Anything still pending after the third pass stays pending.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            time.runUntilIdle();
            if (window) ui::layoutIfNeeded(window);
        }
    }

    void screenshot(const QString& name) {
        // Without a request for screenshots, neither settle() nor the grab runs.
        if (!screenshotsWanted()) return;
        settle();
        saveScreenshot(window->grab().toImage(), name);
    }

    VirtualTime time;
    QPointer<ui::Window> window;
    QPointer<ui::NavigationController> navigation;
    QPointer<TabChatViewController> screen;
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
