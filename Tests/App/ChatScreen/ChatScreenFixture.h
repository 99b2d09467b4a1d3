#pragma once

#include "ChatScreenProbe.h"
#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "ScreenFixtureSupport.h"
#include "TestMicrophone.h"
#include "VirtualTime.h"

#include "Audio/AudioCapture.h"
#include "Models/ErrorModel.h"
#include "Services/APIClient.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SpeechToTextService.h"
#include "Views/Cell/Chat/ChatAnimCell.h"
#include "Views/Cell/Chat/ChatCell.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Chat/ChatViewModel.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Widgets/NavigationController.h"
#include "Speech/ScriptedSpeechRecognizer.h"
#include "Widgets/ImageView.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// One conversation screen on a phone-sized window, talking to the loopback backend, with virtual
// time for every delay and a fresh, valid access token. Stored chats go through the shared data
// manager, configuration through the shared configuration manager's relays.
class ChatScreenFixture : public ::testing::Test {
protected:
    static constexpr int replyDelay = 2;

    void SetUp() override {
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
        // The shared configuration manager reads the shipped defaults once per process; let that
        // finish before the test's own values go in.
        screenfixture::awaitConfiguration(time);
        auto& config = RemoteConfigManagerImpl::shared();
        screenfixture::pointServicesAt(backend);
        config.text2speechModelPublisher.accept("tts-1");
        config.maximumInputImageSizePublisher.accept(256);
        config.taskFirstMessagePublisher.accept("Greet me for: replace_task_prompt");
        config.ratingPublisher.accept(RatingPopupRCModel{});
        config.limitConfigPublisher.accept(LimitConfigModel{});
        config.fluxConfigPublisher.accept(FluxConfigModel{FluxInputModel{"", true, 1, "1:1", "png", 80}});
        config.fluxMagicPromptPublisher.accept(FluxMagicPromptModel{"Rewrite as art: prompt_user"});
        ModelConfigModel catalogue;
        catalogue.name = "Oxu";
        catalogue.versions = {version()};
        config.modelConfigPublisher.accept(catalogue);
        config.allTutorListPublisher.accept({});
        currentModelVersion = version();

        auto& defaults = UserDefaultService::shared();
        defaults.setIsOnHaptic(false);
        defaults.setVoiceConfig(VoiceConfigModel{"alloy", true});
        ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"alloy", true});
        defaults.setRatingConfig(RatingPopConfigModel{});
        const std::string token = backend.issueToken("device-1");
        defaults.setAuthenConfig(AuthenConfigModel{"device-1", token, std::int64_t(Clock::shared()->now())});

        ChatScreenProbe::sendButtonState() = SendButtonState::microphone;
        ChatViewController::speakingMessageId().clear();
        ChatViewController::lastSpeechAudio().reset();
        lastAPIError.reset();

        window = new ui::Window();
        window->resize(393, 852);
        ui::Screen::shared().setMainWindow(window);
    }

    void TearDown() override {
        // The console of a failed test helps to see where the send cycle stopped.
        if (HasFailure())
            for (const std::string& line : logs) std::fprintf(stderr, "  log: %s\n", line.substr(0, 200).c_str());
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oxulog::setSink(previousSink);
        currentModelVersion.reset();
    }

    static ModelVersionModel version() {
        ModelVersionModel v;
        v.id = "v1";
        v.type = "Oxu Swift";
        v.delay = replyDelay;
        v.system_prompt = "You are Oxu.";
        v.greeting = "Hi";
        v.history_limit = 20;
        v.model.id = "model-x";
        v.model.name = "Model X";
        return v;
    }

    static MessagePtr message(std::string id, std::string role, std::string content,
                              std::optional<std::string> image = std::nullopt) {
        return makeMessage(MessageModel(std::move(id), std::move(role), std::move(content), std::move(image)));
    }

    // count messages taking turns, the person's first.
    static std::vector<MessagePtr> history(int count) {
        std::vector<MessagePtr> messages;
        for (int i = 0; i < count; ++i)
            messages.push_back(message("m" + std::to_string(i), i % 2 ? "assistant" : "user", "Message number " + std::to_string(i)));
        return messages;
    }

    // Stores the one chat list: this chat, with these messages.
    void storeChat(const std::string& id, std::vector<MessagePtr> messages, std::optional<std::string> taskID = std::nullopt,
                   std::string tutorID = "", std::string title = "Weekend in Lisbon") {
        const auto now = std::int64_t(Clock::shared()->now());
        ChatModel chat(id, now, now, std::move(title), "v1", std::move(tutorID), std::move(taskID), std::move(messages));
        auto& manager = ModelManagerImpl::shared();
        const auto written = writeChatStore([&](ChatHistoryStore::Transaction& transaction) {
            return manager.saveChatList(transaction, makeChatList(ChatListModel("1", {makeChat(std::move(chat))})));
        });
        ASSERT_TRUE(written.ok()) << written.error().message;
        time.runUntilIdle();
    }

    ChatPtr storedChat(const std::string& id) const {
        for (const ChatPtr& chat : ModelManagerImpl::shared().chatListPublisher.value()->chatList)
            if (chat->id == id) return chat;
        return nullptr;
    }

    // Opens the screen for the chat on a navigation stack and lets it settle (its first-open
    // step runs at 0.1 s, the first focus at 0.6 s).
    ChatViewController* open(const std::string& id, const std::string& first = "") {
        ChatViewController::Dependencies deps;
        recognizer = std::make_shared<ScriptedSpeechRecognizer>();
        deps.speechToTextService = std::make_unique<SpeechToTextService>(recognizer, std::make_shared<TestMicrophone>());
        screen = new ChatViewController(std::move(deps));
        screen->setConversation(id, first);
        navigation = new ui::NavigationController(screen);
        window->show();
        ui::setRootViewController(window, navigation);
        QApplication::setActiveWindow(window);
        settle();
        advance(0.7);
        return screen;
    }

    void advance(double seconds) {
        time.advance(seconds);
        settle();
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            time.runUntilIdle();
            ui::layoutIfNeeded(window);
        }
    }

    // Waits (real time) until the backend has answered and the answer's next step is queued.
    bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
        return waitUntil(
            [&] {
                time.advance(0);
                return condition();
            },
            ms);
    }

    // Waits until condition holds while virtual time runs at twice the real pace, for flows that
    // poll every (virtual) second over real sockets: a slow machine never outruns their limits.
    bool waitWhileTimeRuns(const std::function<bool()>& condition, int ms = 15000) {
        QElapsedTimer real;
        real.start();
        double virtualSeconds = 0;
        return waitUntil(
            [&] {
                const double due = 2.0 * double(real.elapsed()) / 1000.0;
                if (due > virtualSeconds) time.advance(due - virtualSeconds);
                virtualSeconds = std::max(virtualSeconds, due);
                settle();
                return condition();
            },
            ms);
    }

    // The reply has come back and waits out the model version's delay before it is stored (the
    // test's virtual time stands still while it waits for the backend).
    bool replyWaitsItsDelay() const { return time.scheduler->hasWorkDueAt(time.scheduler->now() + replyDelay); }

    bool logged(const std::string& prefix) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    void typeAndSend(const QString& text) {
        screen->inputChatView->inputTextView->setText(text);
        settle();
        screen->inputChatView->sendButton->click();
        settle();
    }

    ui::TableView* table() const { return screen->chatTableView; }
    ChatScreenProbe probe() const { return ChatScreenProbe(screen); }

    // The address of a picture the backend made (it serves pictures of its own jobs only).
    std::string makePicture(const std::string& prompt) {
        std::optional<std::string> job;
        APIClient::generateImage(prompt, [&](std::optional<std::string> url, std::optional<Error>) { job = url.value_or(""); });
        waitUntil([&] { return job.has_value(); });
        const std::string id = job->substr(job->rfind('/') + 1);
        return backend.url("/images/" + id + ".png");
    }

    bool rowVisible(int section, int row) const {
        const auto rows = table()->indexPathsForVisibleRows();
        return std::find(rows.begin(), rows.end(), ui::IndexPath{section, row}) != rows.end();
    }

    // Writes a picture of the window to $OXU_SCREENSHOTS/<name>.png when that is set.
    void screenshot(const QString& name) {
        const QString dir = qEnvironmentVariable("OXU_SCREENSHOTS");
        if (dir.isEmpty()) return;
        // Let the toggle's and the popups' animations (real time) come to rest.
        QDeadlineTimer rest(800);
        while (!rest.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
        QDir().mkpath(dir);
        window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    VirtualTime time;
    LoopbackBackend backend;
    QPointer<ui::Window> window;
    QPointer<ui::NavigationController> navigation;
    QPointer<ChatViewController> screen;
    std::shared_ptr<ScriptedSpeechRecognizer> recognizer;
    std::vector<std::string> logs;
    oxulog::Sink previousSink;
};
