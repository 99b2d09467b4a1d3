/*
 * Runs each service test against a loopback backend. A fake remote configuration returns fixed
 * keys, prompts and image settings, and SetUp fills its endpoints from the backend's URLs. SetUp
 * then registers that configuration and a chat source with APIClient, sets a current model version
 * and stores a token the backend issued for "device-1". TearDown unregisters both sources, clears
 * the version and resets the HTTP timeout cap. Tests shape what the chat source hands out through
 * `chats` and `taskPrompt`, and read what the backend received with lastBody.
 */
#pragma once

#include "EventLoop.h"
#include "LoopbackBackend.h"

#include "Models/ModelVersionModel.h"
#include "Services/APIClient.h"
#include "Services/RemoteConfigManager.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

#include "Network/HttpClient.h"

// The configuration the service client reads, pointed at the loopback backend.
class FakeRemoteConfig : public RemoteConfigManager {
public:
    // Left default here; SetUp fills it from the loopback backend's URLs in the order chat, token,
    // flux, tts.
    APIEndPointModel endpoints;
    APIKeyModel keys{"openai-key", "replicate-key"};
    bool localKey = false;
    std::string speechModel = "tts-1";
    CreateTutorPromptModel tutorPrompt{"You draft tutors.", "Make a tutor for: replace_tutor_idea (replace_tutor_idea)"};
    FluxConfigModel flux{FluxInputModel{"", true, 1, "1:1", "webp", 80}};
    FluxMagicPromptModel magic{"Rewrite as art: prompt_user"};

    // Each getter returns the current field, so a test changes what the client reads by assigning
    // the field before a call; rating and adsConfig always return default-constructed models.
    APIEndPointModel apiEndpoint() const override { return endpoints; }
    APIKeyModel apiKey() const override { return keys; }
    bool isUsingLocalKey() const override { return localKey; }
    std::string text2speechModel() const override { return speechModel; }
    CreateTutorPromptModel createTutorPrompt() const override { return tutorPrompt; }
    RatingPopupRCModel rating() const override { return {}; }
    AdsConfigModel adsConfig() const override { return {}; }
    FluxConfigModel fluxConfig() const override { return flux; }
    FluxMagicPromptModel fluxMagicPrompt() const override { return magic; }
};

// A loopback backend, the fake configuration and a stored token, for one test.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Endpoints are set before the configuration is registered on the next line.
        config.endpoints = APIEndPointModel{backend.url("/chat"), backend.url("/token"), backend.url("/flux"), backend.url("/tts")};
        APIClient::setConfigSource(&config);
        // The chat source builds a fresh context per chat id: a fixed model id and system prompt,
        // the messages stored under that id, and a task-prompt wrapper only when `taskPrompt` is
        // non-empty.
        APIClient::setChatSource([this](const std::string& id) {
            APIChatContext c;
            c.modelId = "model-x";
            c.systemPrompt = "SYS tutor";
            // count before operator[] keeps an unknown id from inserting an empty entry into
            // `chats`; such an id simply yields no messages.
            if (chats.count(id)) c.messages = chats[id];
            // The wrapper reads `taskPrompt` when it is called and prefixes it: taskPrompt "Do: "
            // and text "x" give "Do: x".
            if (!taskPrompt.empty()) c.wrapTaskPrompt = [this](const std::string& t) { return taskPrompt + t; };
            return c;
        });
        // version() uses the same model id, "model-x", that the chat source reports.
        currentModelVersion = version(10);
        token = backend.issueToken("device-1");
        // The stored authentication pairs the same device id with the token the backend issued for
        // it.
        UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{"device-1", token, 1'700'000'000});
    }
    void TearDown() override {
        // Both sources are cleared because the config pointer and the lambda capturing `this`
        // would otherwise outlive this fixture.
        APIClient::setConfigSource(nullptr);
        APIClient::setChatSource(nullptr);
        currentModelVersion.reset();
        HttpClient::shared().setTimeoutCap(0);
    }

    static ModelVersionModel version(std::int64_t historyLimit) {
        ModelVersionModel v;
        v.id = "v1";
        v.system_prompt = "SYS";
        v.history_limit = historyLimit;
        v.model.id = "model-x";
        return v;
    }

    // Waits for a completion that sets `done`.
    static void wait(const bool& done, int ms = 5000) { ASSERT_TRUE(waitUntil([&] { return done; }, ms)); }

    // Returns the body of the latest request logged for `path`, parsed as JSON, or a default Json
    // when that path saw no request.
    Json lastBody(const std::string& path) {
        auto log = backend.requests(path);
        if (log.empty()) return Json();
        return Json::parse(log.back().body);
    }

    LoopbackBackend backend;
    FakeRemoteConfig config;
    // Messages per chat id, read by the chat source each time it builds a context.
    std::map<std::string, std::vector<APIChatMessage>> chats;
    std::string taskPrompt;
    std::string token;
};
