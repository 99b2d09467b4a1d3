/*
 * Builds a test fixture around the home tab. SetUp puts the shared remote-config, defaults and
 * model managers into a known state: one model version, two tutors, no usage history, an empty
 * chat list and a token issued by the loopback backend. It then makes a 393×852 window. open or
 * openTabs places the home tab, alone or under the main tabs, behind a navigation controller in
 * that window. settle and advance move virtual time and the event loop together, so tests call
 * them after each interaction instead of waiting on real time. Log lines are captured for the
 * whole test, printed only on failure, and TearDown restores the previous sink and resets shared
 * state.
 */
#pragma once

#include "Views/Tabbar/TabbarViewController.h"

#include "HomeScreenProbe.h"
#include "EventLoop.h"
#include "KeyboardInput.h"
#include "LoopbackBackend.h"
#include "ScreenFixtureSupport.h"
#include "Screenshots.h"
#include "TestMicrophone.h"
#include "VirtualTime.h"

#include "Audio/AudioCapture.h"
#include "Models/ErrorModel.h"
#include "Services/APIClient.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SpeechToTextService.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/Shared/InputBarController.h"
#include "Views/TabHome/TabHomeViewController.h"

#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Speech/ScriptedSpeechRecognizer.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The home tab on a phone-sized window over the shared managers, with virtual time, the
// loopback backend for the conversation screens it opens, an empty history and two tutors.
class HomeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Every log line goes into logs, where logged() searches it and TearDown prints it; the
        // previous sink is kept so TearDown can put it back.
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        auto& config = RemoteConfigManagerImpl::shared();
        // Runs on the fixture's virtual time; the configuration publishers below get the fixture's
        // values only after this returns.
        screenfixture::awaitConfiguration(time);
        screenfixture::pointServicesAt(backend);
        config.taskFirstMessagePublisher.accept("Greet me for: replace_task_prompt");
        config.ratingPublisher.accept(RatingPopupRCModel{});
        ModelConfigModel catalogue;
        catalogue.name = "Oxu";
        catalogue.versions = {version()};
        config.modelConfigPublisher.accept(catalogue);
        config.allTutorListPublisher.accept(tutors());
        // currentModelVersion is the version a new conversation is stored with;
        // NothingIsStoredWithoutAModelVersionOrText resets it to check the case where there is
        // none.
        currentModelVersion = version();

        auto& defaults = UserDefaultService::shared();
        defaults.setIsOnHaptic(false);
        // The same voice config goes to the stored defaults and to the model manager, so both
        // start with the mute flag set, as TheHeaderSpeakerFollowsAndTogglesTheStoredMuteFlag
        // expects.
        defaults.setVoiceConfig(VoiceConfigModel{"alloy", true});
        ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"alloy", true});
        defaults.setRatingConfig(RatingPopConfigModel{});
        // With isFirstHome false, ordinary tests get no first-appearance work;
        // makeTheReviewPromptDue and the first-appearance test turn it back on.
        defaults.setIsFirstHome(false);
        // The token comes from the loopback backend, so requests from the opened conversations
        // authenticate against it.
        defaults.setAuthenConfig(AuthenConfigModel{"device-1", backend.issueToken("device-1"), Clock::nowSeconds()});

        auto& manager = ModelManagerImpl::shared();
        manager.historyTaskPublisher.accept({});
        storeChats({});
        manager.showTabbarPopupPublisher.accept(false);
        // These probe values are static and outlive a screen, so each test starts them in the
        // microphone state and off the first appearance.
        HomeScreenProbe::sendButtonState() = SendButtonState::microphone;
        HomeScreenProbe::isFirstAppearance() = false;
        lastAPIError.reset();

        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
    }

    // On failure, prints each captured log line cut to 200 characters.
    void TearDown() override {
        if (HasFailure())
            for (const std::string& line : logs) std::fprintf(stderr, "  log: %s\n", line.substr(0, 200).c_str());
        delete window.data();
        // Flushes the deferred deletions that deleting the window may queue, so they run before
        // the next test's SetUp.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oxulog::setSink(previousSink);
        currentModelVersion.reset();
        // The shared manager outlives the test, so usage history is emptied here as well as in
        // SetUp.
        ModelManagerImpl::shared().historyTaskPublisher.accept({});
        HomeScreenProbe::isFirstAppearance() = false;
    }

    // The only version in the catalogue; its id "v1" matches the modelID that chat() records and
    // that new conversations are checked against.
    static ModelVersionModel version() {
        ModelVersionModel v;
        v.id = "v1";
        v.type = "Oxu Swift";
        v.delay = 0;
        v.system_prompt = "You are Oxu.";
        v.greeting = "Hi";
        v.history_limit = 20;
        v.model.id = "model-x";
        v.model.name = "Model X";
        return v;
    }

    // The last two fields come from the id: task("K1", …) gives "Do K1" and "About K1".
    static TaskModel task(const std::string& id, const std::string& name, const std::string& avatar = "\U0001F4DD") {
        return TaskModel{id, name, avatar, "Do " + id, "About " + id};
    }

    // The order matters to the tests: T1 comes first with three tasks (K1 to K3), then T2 with one
    // task (K4). The first tutor is the one selected at start, and the task counts decide the
    // section heights the tests expect.
    static std::vector<TutorModel> tutors() {
        TutorModel writer;
        writer.id = "T1";
        writer.name = "Writing coach";
        writer.description = "Helps you write clearer emails, essays and notes.";
        writer.taskList = {task("K1", "Fix grammar", "\u270D\uFE0F"), task("K2", "Summarise", "\U0001F4CB"),
                           task("K3", "Make it formal", "\U0001F454")};
        TutorModel cook;
        cook.id = "T2";
        cook.name = "\u00C9lodie the chef";
        cook.description = "Recipes from what is in your fridge.";
        cook.taskList = {task("K4", "Dinner idea", "\U0001F372")};
        return {writer, cook};
    }

    // Stores the one chat list with these chats (and publishes it).
    void storeChats(std::vector<ChatPtr> chats) {
        auto& manager = ModelManagerImpl::shared();
        const auto written = writeChatStore([&](ChatHistoryStore::Transaction& transaction) {
            return manager.saveChatList(transaction, makeChatList(ChatListModel("1", std::move(chats))));
        });
        // ASSERT_TRUE ends the test at once if the store write failed; runUntilIdle then lets the
        // published list reach the screen.
        ASSERT_TRUE(written.ok()) << written.error().message;
        time.runUntilIdle();
    }

    // Created and edited times both take edited. Messages alternate roles from "user" at index 0,
    // with ids such as "c1-m0" and "c1-m1".
    static ChatPtr chat(std::string id, std::int64_t edited, std::string title, std::string tutorID = "",
                        std::vector<std::string> messages = {}) {
        std::vector<MessagePtr> list;
        for (std::size_t i = 0; i < messages.size(); ++i)
            list.push_back(makeMessage(MessageModel(id + "-m" + std::to_string(i), i % 2 ? "assistant" : "user", messages[i], std::nullopt)));
        return makeChat(ChatModel(std::move(id), edited, edited, std::move(title), "v1", std::move(tutorID),
                                  std::nullopt, std::move(list)));
    }

    // Dereferences the published list directly, so a list must have been published first; SetUp's
    // storeChats({}) does that.
    const std::vector<ChatPtr>& storedChats() const { return ModelManagerImpl::shared().chatListPublisher.value()->chatList; }

    // Each call makes a new scripted recognizer and a new screen, so recognizer always belongs to
    // the screen opened last. microphone false gives the speech service a TestMicrophone built
    // with false.
    TabHomeViewController* open(bool microphone = true) {
        TabHomeViewController::Dependencies deps;
        recognizer = std::make_shared<ScriptedSpeechRecognizer>();
        deps.speechToTextService = std::make_unique<SpeechToTextService>(recognizer, std::make_shared<TestMicrophone>(microphone));
        screen = new TabHomeViewController(std::move(deps));
        navigation = new ui::NavigationController(screen);
        window->show();
        ui::setRootViewController(window, navigation);
        QApplication::setActiveWindow(window);
        settle();
        return screen;
    }

    // The home tab's first appearance asks for a review.
    void makeTheReviewPromptDue() {
        RatingPopupRCModel rating;
        rating.home.enable = true;
        RemoteConfigManagerImpl::shared().ratingPublisher.accept(rating);
        UserDefaultService::shared().setIsFirstHome(true);
        UserDefaultService::shared().setRatingConfig(RatingPopConfigModel{.isFirstHome = true, .count_chat = 0, .didShow = false});
        HomeScreenProbe::isFirstAppearance() = true;
    }

    // The main tabs in the window, the home tab first (screen), as a person sees them after the
    // launch.
    TabbarViewController* openTabs() {
        auto* tabbar = new TabbarViewController();
        navigation = new ui::NavigationController(tabbar);
        window->show();
        ui::setRootViewController(window, navigation);
        QApplication::setActiveWindow(window);
        settle();
        // The tab bar creates its own home tab, so screen is taken from it. EXPECT is used rather
        // than ASSERT because gtest's fatal assertions cannot return a value.
        screen = qobject_cast<TabHomeViewController*>(tabbar->homeTab());
        EXPECT_NE(screen, nullptr);
        return tabbar;
    }

    // Typed in the AI tab's bar and sent with Return: the conversation it opens (null: none).
    ChatViewController* sendWithReturn(const QString& text) {
        // A click on the bar's keyboard button gives the text field focus before the keys are
        // sent.
        QTest::mouseClick(barView()->openKeyboardButton, Qt::LeftButton);
        settle();
        keyboard::type(window, text);
        keyboard::press(window, Qt::Key_Return);
        return pushedChat();
    }

    InputBarController& bar() const { return *screen->inputBar; }
    InputChatView* barView() const { return screen->inputChatView; }

    void advance(double seconds) {
        time.advance(seconds);
        settle();
    }

    // Three rounds, because events, virtual timers and layout can each schedule more of the
    // others; a single pass can leave work queued.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            time.runUntilIdle();
            ui::layoutIfNeeded(window);
        }
    }

    // A tap of the send button after the bar's 300 ms throttle has passed.
    void tapSend() {
        // 0.4 s is past the 300 ms throttle, so a tap straight after an earlier one is not
        // dropped.
        advance(0.4);
        barView()->sendButton->click();
        settle();
    }

    ChatViewController* pushedChat() const {
        return navigation ? qobject_cast<ChatViewController*>(navigation->topViewController()) : nullptr;
    }

    // rfind(prefix, 0) == 0 tests whether the line starts with prefix.
    bool logged(const std::string& prefix) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    // Does nothing unless screenshots are wanted. Otherwise it processes real events for 800 ms,
    // then settles, before grabbing the window.
    void screenshot(const QString& name) {
        if (!screenshotsWanted()) return;
        QDeadlineTimer rest(800);
        while (!rest.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
        saveScreenshot(window->grab().toImage(), name);
    }

    VirtualTime time;
    LoopbackBackend backend;
    // QPointer fields read as null once their object is deleted, which pushedChat relies on for
    // navigation.
    QPointer<ui::Window> window;
    QPointer<ui::NavigationController> navigation;
    QPointer<TabHomeViewController> screen;
    std::shared_ptr<ScriptedSpeechRecognizer> recognizer;
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
