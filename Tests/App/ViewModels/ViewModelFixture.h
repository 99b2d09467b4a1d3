/*
 * Gives every view-model test the same setup: a RemoteConfigManagerImpl whose publishers are
 * overwritten with endpoints on a LoopbackBackend, fixed keys, two model versions, flux settings
 * and one tutor. A ModelManagerImpl, ChatViewModel and TabHomeViewModel are built over it, and a
 * token for "device-1" is stored. Tests start conversations with newChat, attach screen hooks with
 * flowFor and drive everything with pump, which alternates the Qt event loop and virtual time
 * until a condition holds. Log lines are kept for printed, and request bodies are read back with
 * lastBody. TearDown clears the static sources and shared state so they do not carry into the next
 * test.
 */
#pragma once

#include "LoopbackBackend.h"
#include "TestEnvironment.h"
#include "VirtualTime.h"

#include "Services/APIClient.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Chat/ChatRequestFlow.h"
#include "Views/Cell/Chat/ChatScreenState.h"
#include "Views/Chat/ChatSpeechState.h"
#include "Views/Chat/ChatViewModel.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Analytics/Analytics.h"
#include "Foundation/Log.h"
#include "Models/ErrorModel.h"
#include "RemoteConfig/RemoteConfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// The view models over their own managers, the configuration pointed at a loopback backend,
// virtual time for delays and timers, and a fresh token for "device-1".
class ViewModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // currentModelVersion and remoteConfigLoaded are not fixture members and outlive a test,
        // so they are reset before the config loads; otherwise the wait below could see an earlier
        // test's load.
        currentModelVersion.reset();
        remoteConfigLoaded = false;
        // The previous sink is kept so TearDown can put it back.
        previousSink = oxulog::setSink([this](std::string_view l) { lines.emplace_back(l); });
        RemoteConfig::Options options;
        options.cacheDirectory = QDir(TestEnvironment::home()).filePath(QStringLiteral("cache/remote-config"));
        client = std::make_unique<RemoteConfig>(options);
        config = std::make_unique<RemoteConfigManagerImpl>(UserDefaultService::shared(), *client);
        // The shipped configuration loads first; the test's own values replace it afterwards.
        ASSERT_TRUE(pump([] { return remoteConfigLoaded; }, 0));

        // The chat, token, flux and tts endpoints all point at the loopback backend.
        config->apiEndpointPublisher.accept(
            APIEndPointModel{backend.url("/chat"), backend.url("/token"), backend.url("/flux"), backend.url("/tts")});
        config->apiKeyPublisher.accept(APIKeyModel{"openai-key", "replicate-key"});
        config->isUsingLocalKeyPublisher.accept(false);
        config->text2speechModelPublisher.accept("tts-1");
        // v1 has a delay of 3 and v2 a delay of 0, both with a history limit of 10; v1, first in
        // the list, becomes the current version.
        config->modelConfigPublisher.accept(ModelConfigModel{"OXU", {version("v1", "model-one", "SYS1", 3, 10),
                                                                     version("v2", "model-two", "SYS2", 0, 10)}});
        currentModelVersion = config->modelConfigPublisher.value().versions.front();
        config->taskFirstMessagePublisher.accept("Greet me for replace_task_prompt.");
        config->fluxMagicPromptPublisher.accept(FluxMagicPromptModel{"Art: prompt_user"});
        config->fluxConfigPublisher.accept(FluxConfigModel{FluxInputModel{"", true, 1, "1:1", "webp", 80}});
        config->maximumInputImageSizePublisher.accept(64);
        config->allTutorListPublisher.accept({tutor("T1", "Tutor base", {{"K1", "Fix grammar"}, {"K2", "Summarise"}})});
        config->conversationPublisher.accept({ConversationModel{"C1", "Topic", "", "Suggested system", "Hi"}});
        UserDefaultService::shared().setTutorList(config->allTutorListPublisher.value());
        // APIClient reads its configuration through this static source; TearDown sets it back to
        // null because config is destroyed with the fixture.
        APIClient::setConfigSource(config.get());

        manager = std::make_unique<ModelManagerImpl>(UserDefaultService::shared(), config.get());
        chat = ChatViewModel::make(*manager, *config);
        // TearDown undoes this with APIClient::setChatSource(nullptr).
        chat->installAsChatSource();
        home = TabHomeViewModel::make(*manager, *config);
        // The token is issued by the loopback backend for "device-1" and stamped with the current
        // virtual time.
        UserDefaultService::shared().setAuthenConfig(
            AuthenConfigModel{"device-1", backend.issueToken("device-1"), Clock::nowSeconds()});
    }

    void TearDown() override {
        APIClient::setConfigSource(nullptr);
        APIClient::setChatSource(nullptr);
        currentModelVersion.reset();
        ChatSpeechState::lastSpeechAudio.reset();
        ChatScreenState::speakingMessageId.clear();
        lastAPIError.reset();
        oxulog::setSink(previousSink);
    }

    // Fills only the fields these tests rely on; everything else keeps ModelVersionModel's
    // defaults.
    static ModelVersionModel version(const std::string& id, const std::string& model, const std::string& prompt,
                                     std::int64_t delay, std::int64_t historyLimit) {
        ModelVersionModel v;
        v.id = id;
        v.delay = delay;
        v.system_prompt = prompt;
        v.history_limit = historyLimit;
        v.model.id = model;
        return v;
    }

    // The tutor is named "Tutor <id>", and each task "Task <taskId>" with the given prompt and
    // fixed placeholder fields.
    static TutorModel tutor(const std::string& id, const std::string& basePrompt,
                            const std::vector<std::pair<std::string, std::string>>& tasks) {
        TutorModel t;
        t.id = id;
        t.name = "Tutor " + id;
        t.basePrompt = basePrompt;
        for (const auto& [taskId, prompt] : tasks) t.taskList.push_back(TaskModel{taskId, "Task " + taskId, "x", prompt, ""});
        return t;
    }

    // Runs the Qt event loop (HTTP replies) and virtual time (delays, timers, background work)
    // by turns until the condition holds, moving virtual time by `step` each round (0: none).
    // Each round gives the loopback sockets a few real milliseconds, so that a 0.25 s step does
    // not outrun a reply on its way.
    bool pump(const std::function<bool()>& condition, double step = 0.25, int realMs = 15000) {
        // The deadline runs on real time, not virtual, so a condition that never holds fails after
        // realMs.
        QDeadlineTimer deadline(realMs);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QEventLoop loop;
            // A 3 ms single shot ends exec(), so each round serves pending Qt events briefly
            // instead of blocking.
            QTimer::singleShot(3, &loop, &QEventLoop::quit);
            loop.exec();
            time.runUntilIdle();
            // Checked again before advancing, so virtual time moves no further than needed once
            // the condition holds.
            if (condition()) break;
            if (step > 0) time.advance(step);
        }
        return true;
    }

    // A new conversation, as the home screen starts one.
    std::string newChat(const std::string& tutorID = "", const std::optional<std::string>& taskID = std::nullopt,
                        const std::string& modelID = "") {
        // A chosen modelID makes that version current only while the conversation starts; an id
        // that matches no version leaves the current one as it is.
        if (!modelID.empty()) {
            for (const auto& v : config->modelConfigPublisher.value().versions) {
                if (v.id == modelID) currentModelVersion = v;
            }
        }
        auto id = home->startConversation("Title", tutorID, taskID);
        EXPECT_TRUE(id.ok());
        // The first version is current again afterwards, so only this conversation uses the chosen
        // model.
        currentModelVersion = config->modelConfigPublisher.value().versions.front();
        time.clock->advance(1);  // the next conversation gets a second of its own
        // On failure the EXPECT above records it and an empty id comes back.
        return id.ok() ? id.value() : "";
    }

    std::vector<MessagePtr> messages(const std::string& chatId) const {
        auto c = chat->findChat(chatId);
        // An unknown chat id gives an empty list rather than failing.
        return c ? *c->messageList.load() : MessageVector{};
    }

    Json lastBody(const std::string& path) const {
        auto log = backend.requests(path);
        // Parses the body of the latest request to path; with no requests an empty Json comes
        // back.
        return log.empty() ? Json() : Json::parse(log.back().body);
    }

    bool printed(const std::string& prefix) const {
        for (const auto& l : lines) {
            // rfind at position 0 acts as a starts-with test.
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    // Hooks that record what a conversation screen would show.
    struct Screen {
        int loadingStops = 0;
        int errors = 0;
        bool processing = false;
        std::vector<MessageModel> answers;
        std::vector<std::string> pictures;
    };
    std::shared_ptr<ChatRequestFlow> flowFor(const std::string& chatId, Screen& screen,
                                             std::shared_ptr<ChatViewModel> viewModel = nullptr) {
        ChatRequestFlow::Hooks hooks;
        hooks.stopLoading = [&screen] { ++screen.loadingStops; };
        hooks.setProcessing = [&screen](bool p) { screen.processing = p; };
        hooks.showErrorPopup = [&screen] { ++screen.errors; };
        hooks.didStoreAnswer = [&screen](const MessageModel& m, bool) { screen.answers.push_back(m); };
        hooks.didMakePicture = [&screen](const std::string& url) { screen.pictures.push_back(url); };
        // A null viewModel means the fixture's shared chat view model, which the
        // cross-conversation test relies on.
        return ChatRequestFlow::make(viewModel ? viewModel : chat, chatId, std::move(hooks));
    }

    // Members are destroyed in reverse order, so the view models go before the managers, config
    // and backend, and virtual time goes last.
    VirtualTime time;
    LoopbackBackend backend;
    std::vector<std::string> lines;
    oxulog::Sink previousSink;
    std::unique_ptr<RemoteConfig> client;
    std::unique_ptr<RemoteConfigManagerImpl> config;
    std::unique_ptr<ModelManagerImpl> manager;
    std::shared_ptr<ChatViewModel> chat;
    std::shared_ptr<TabHomeViewModel> home;
    Analytics::MemorySink events;
};
