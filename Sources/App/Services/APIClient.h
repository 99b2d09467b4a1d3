#pragma once

#include "APIChatContext.h"

#include "Models/GetGenerateArayResultModel.h"
#include "Models/RequestChatConfigModel.h"
#include "Models/RequestModel.h"
#include "Network/HttpRequest.h"
#include "Network/HttpResponse.h"
#include "Reactive/Disposable.h"

#include <functional>
#include <optional>
#include <string>

class QObject;
class RemoteConfigManager;

// Builds and sends every service request and gives replies their first handling. Stateless:
// endpoints, keys and prompts are read from the configuration, credentials from the settings
// store and chats from the chat source at the moment of each call. Completions run on the main
// thread, exactly once: a request that cannot be built completes with an error.
class APIClient {
public:
    using TokenCompletion = std::function<void(std::optional<std::string>, std::optional<Error>)>;
    using JsonCompletion = std::function<void(const JsonResponse&)>;
    using DataCompletion = std::function<void(const DataResponse&)>;
    using ImageJobCompletion = std::function<void(std::optional<std::string>, std::optional<Error>)>;
    using ImageResultCompletion = std::function<void(std::optional<GetGenerateArayResultModel>, std::optional<Error>)>;

    static constexpr double requestTimeout = 60;
    static constexpr double imagePollInterval = 1;
    static constexpr double imageJobTimeout = 120;
    // The largest answer of each kind; a larger one fails with the HTTP client's "too large"
    // error (dataLengthExceedsMaximum) and is never stored or sent on.
    static constexpr std::size_t maxChatAnswerBytes = 1 * 1024 * 1024;
    static constexpr std::size_t maxTokenAnswerBytes = 64 * 1024;
    static constexpr std::size_t maxImageJobAnswerBytes = 256 * 1024;
    static constexpr std::size_t maxSpeechAnswerBytes = 16 * 1024 * 1024;
    static constexpr const char* artPromptInstruction =
        "You are a expert to generate art prompt, focusing in previous and current prompt message to create acccurate art prompt.";

    // Each call also comes bound to a context: once that object is destroyed its completion is
    // dropped (the request itself still runs and is logged). A null context binds to nothing.
    static void getToken(const std::string& clientId, TokenCompletion completion);
    static void generateTutor(const std::string& idea, JsonCompletion completion);
    static void sendGreeting(const std::string& greeting, const std::string& chatId, JsonCompletion completion);
    static void sendChat(const std::string& chatId, JsonCompletion completion);
    static void generateImagePrompt(const std::string& chatId, JsonCompletion completion);
    static void textToSpeech(const std::string& text, DataCompletion completion);
    static void generateImage(const std::string& prompt, ImageJobCompletion completion);
    static void fetchImageResult(const std::string& pollLocation, ImageResultCompletion completion);
    // Polls a job every second until it leaves "starting"/"processing", fails, or runs past the
    // time limit (then a timeout error). Disposing stops it.
    static rx::Disposable pollImageResult(const std::string& pollLocation, ImageResultCompletion completion,
                                          double timeoutSeconds = imageJobTimeout);

    static void getToken(const std::string& clientId, QObject* context, TokenCompletion completion);
    static void generateTutor(const std::string& idea, QObject* context, JsonCompletion completion);
    static void sendGreeting(const std::string& greeting, const std::string& chatId, QObject* context,
                             JsonCompletion completion);
    static void sendChat(const std::string& chatId, QObject* context, JsonCompletion completion);
    static void generateImagePrompt(const std::string& chatId, QObject* context, JsonCompletion completion);
    static void textToSpeech(const std::string& text, QObject* context, DataCompletion completion);
    static void generateImage(const std::string& prompt, QObject* context, ImageJobCompletion completion);
    static void fetchImageResult(const std::string& pollLocation, QObject* context, ImageResultCompletion completion);
    static rx::Disposable pollImageResult(const std::string& pollLocation, QObject* context,
                                          ImageResultCompletion completion, double timeoutSeconds = imageJobTimeout);

    // The credentials in use: the local fallbacks (settings from the environment,
    // OXU_LOCAL_CHAT_KEY and OXU_LOCAL_IMAGE_TOKEN, empty by default) while the configuration
    // says so, else the configured keys.
    static std::string chatServiceKey();
    static std::string imageServiceToken();
    static std::string localChatServiceKey();
    static std::string localImageServiceToken();

    // Bodies, as the requests carry them.
    static RequestChatConfigModel chatRequest(const std::string& chatId);
    static std::optional<RequestChatConfigModel> imagePromptRequest(const std::string& chatId);
    static std::int64_t historyLimit();
    // How many of the newest stored messages a chat or picture-prompt request carries: the
    // history limit, but never fewer than the current message.
    static std::int64_t sentMessageCount();

    // Where configuration and chats come from (the shared configuration manager and, until the
    // chat view model installs its own, a source that knows no chats). nullptr restores them.
    static void setConfigSource(RemoteConfigManager* config);
    static void setChatSource(APIChatSource source);
    static RemoteConfigManager& config();
    static APIChatContext chat(const std::string& chatId);

    static Error invalidURLError();
    static Error encodingError();
    // A chat or picture-prompt request while no model version is known: nothing is sent.
    static Error noModelError();

private:
    static void postImageGeneration(const std::string& url, std::string body, ImageJobCompletion completion);
    static void handleTokenResponse(const JsonResponse& response, const TokenCompletion& completion);
    static void handleImageGenerationResponse(const JsonResponse& response, const ImageJobCompletion& completion);
    static void handleImageResultResponse(const Result<GetGenerateArayResultModel>& result,
                                          const ImageResultCompletion& completion);
    static void logTextToSpeechResponse(const DataResponse& response, const DataCompletion& completion);
    static void sendJson(HttpRequest request, JsonCompletion completion);
    // Encodes the body and posts it to the service with the device's credentials; a body that
    // cannot be encoded completes with encodingError() instead.
    static void postBackendJson(const std::string& address, const Json& payload, JsonCompletion completion,
                                bool logEncodingError = false);
    // Completes with the error on the main thread, after the caller's own code.
    static void failLater(const JsonCompletion& completion, const Error& error);
};
