/*
 * Builds the requests for the backend's token and chat endpoints, the speech endpoint and the
 * image service, and gives each reply its first handling. Each public call reads its endpoint from
 * config() at call time and checks it with validURL. It then encodes a body and sends it through
 * HttpClient::shared(). A request that cannot be built is answered through deliverOnMain instead,
 * so the caller's completion still runs later. Chat-based bodies take their messages from chat(),
 * keep the newest sentMessageCount() of them, and treat only the last one specially. Images take
 * two steps: generateImage yields a poll address, and pollImageResult repeats fetchImageResult on
 * it until the job settles.
 */
#include "APIClient.h"

#include "Models/ModelVersionModel.h"
#include "Models/RequestTextToSpeechModel.h"
#include "RemoteConfigManagerImpl.h"
#include "UserDefaultService.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Foundation/LogText.h"
#include "Network/HttpClient.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// Not owned here: an installed manager has to stay alive while it is installed. When null,
// config() uses RemoteConfigManagerImpl::shared().
RemoteConfigManager* configOverride = nullptr;
// When empty, chat() builds its context from currentModelVersion, and messages stay nullopt.
APIChatSource chatSourceOverride;

// Completions run on the Qt main thread after the caller's own code, like network replies.
void deliverOnMain(std::function<void()> work) {
    // The queued connection makes the work run on a later event-loop pass of the application's
    // thread, so a completion never runs inside the call that started it.
    if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

std::optional<QUrl> validURL(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (text.empty() || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url;
}

// Body text, or none when the record cannot be written (a text that is not UTF-8).
std::optional<std::string> encode(const Json& json) {
    // dump() throws on a string that is not valid UTF-8. The exception becomes nullopt here so
    // callers can report encodingError() instead.
    try {
        return json.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    // An empty pattern is returned unchanged, because find("") would match at every position and
    // the loop would never end.
    if (what.empty()) return text;
    // Searching resumes after the inserted text, so a replacement that contains the pattern is not
    // replaced again. For example, replaceAll("a_a", "a", "aa") gives "aa_a", then finds the next
    // match at 3 and gives "aa_aa".
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size())) {
        text.replace(pos, what.size(), with);
    }
    return text;
}

std::string env(const char* name) {
    // An unset variable gives an empty array, and so an empty string.
    const QByteArray value = qgetenv(name);
    return value.toStdString();
}

// Credentials are read at each call, so a token stored after an earlier request is the one sent.
// Every backend post (tutor, greeting, chat, image prompt) shares the chat answer size limit.
HttpRequest backendPost(const std::string& url, std::string body) {
    const AuthenConfigModel auth = UserDefaultService::shared().authenConfig();
    HttpRequest r = HttpRequest::post(url,
                                      {{"X-Device-Id", auth.clientId},
                                       {"Content-Type", "application/json"},
                                       {"Authorization", "Bearer " + auth.token}},
                                      std::move(body));
    r.timeoutSeconds = APIClient::requestTimeout;
    r.maxBodyBytes = APIClient::maxChatAnswerBytes;
    return r;
}

// A JSON post to a third-party service that takes the key as a bearer token.
HttpRequest keyedPost(const std::string& url, const std::string& key, std::string body, std::size_t maxAnswerBytes) {
    HttpRequest r = HttpRequest::post(url, {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + key}}, std::move(body));
    r.timeoutSeconds = APIClient::requestTimeout;
    r.maxBodyBytes = maxAnswerBytes;
    return r;
}

void logToken() {
    const AuthenConfigModel auth = UserDefaultService::shared().authenConfig();
    // Only a redacted form of the token is logged.
    oxulog::line("===> token ID ====: " + oxulog::redacted(auth.token));
    oxulog::line("===> token Time ===: " + std::to_string(auth.createTime));
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& u) { return u.scheme().toLower() == QLatin1String("https") ? 443 : 80; };
    return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

}  // namespace

void APIClient::setConfigSource(RemoteConfigManager* source) { configOverride = source; }
void APIClient::setChatSource(APIChatSource source) { chatSourceOverride = std::move(source); }

// The cast gives both branches of the conditional the same reference type.
RemoteConfigManager& APIClient::config() {
    return configOverride ? *configOverride : static_cast<RemoteConfigManager&>(RemoteConfigManagerImpl::shared());
}

APIChatContext APIClient::chat(const std::string& chatId) {
    APIChatContext context;
    // An installed source supplies the whole context, model id and prompt included. Without one,
    // only the current model version's id and prompt are filled in.
    if (chatSourceOverride) context = chatSourceOverride(chatId);
    else if (currentModelVersion) {
        context.modelId = currentModelVersion->model.id;
        context.systemPrompt = currentModelVersion->system_prompt;
    }
    // The identity fallback lets request builders call wrapTaskPrompt without a null check.
    if (!context.wrapTaskPrompt) context.wrapTaskPrompt = [](const std::string& text) { return text; };
    return context;
}

Error APIClient::invalidURLError() { return Error{"Invalid URL", -1, "Invalid URL"}; }
Error APIClient::encodingError() { return Error{"", -1, "The request could not be encoded."}; }

std::string APIClient::localChatServiceKey() { return env("OXU_LOCAL_CHAT_KEY"); }
std::string APIClient::localImageServiceToken() { return env("OXU_LOCAL_IMAGE_TOKEN"); }
// isUsingLocalKey() is asked on every call, so switching the configuration takes effect at the
// next request.
std::string APIClient::chatServiceKey() { return config().isUsingLocalKey() ? localChatServiceKey() : config().apiKey().openai; }
std::string APIClient::imageServiceToken() {
    return config().isUsingLocalKey() ? localImageServiceToken() : config().apiKey().replicate;
}

std::int64_t APIClient::historyLimit() {
    // A negative limit keeps no history, like 0.
    return currentModelVersion ? std::max<std::int64_t>(0, currentModelVersion->history_limit) : 0;
}

std::int64_t APIClient::sentMessageCount() {
    // The user's current message is always sent, whatever the history limit.
    return std::max<std::int64_t>(1, historyLimit());
}

Error APIClient::noModelError() {
    return Error{"", -1, "No AI model is available yet, so the message was not sent. Check your connection and try again."};
}

namespace {
std::vector<APIChatMessage> cutHistory(const std::vector<APIChatMessage>& all, std::int64_t limit) {
    // The limit is at least 1 here because it comes from sentMessageCount(). For example, with 7
    // messages and a limit of 3, the result is messages 4 to 6, counting from 0.
    if (static_cast<std::size_t>(limit) >= all.size()) return all;
    return std::vector<APIChatMessage>(all.end() - limit, all.end());
}

MessageContent withPhoto(const std::string& text, const MessageImage& image) {
    // A stored image of "" is no picture: it is sent as plain text, never as an empty data URL.
    // A stored photo is read only here, for the one message that carries it.
    const std::optional<std::string> bytes = image.hasText() ? image.text() : std::nullopt;
    if (!bytes || bytes->empty()) return MessageContent::text(text);
    return MessageContent::media({MediaContent{"text", text, std::nullopt},
                                  MediaContent{"image_url", std::nullopt, ImageURL{"data:image/png;base64," + *bytes}}});
}
}  // namespace

// A developer message with the system prompt always comes first. An unknown chat yields only that
// message.
RequestChatConfigModel APIClient::chatRequest(const std::string& chatId) {
    const APIChatContext context = chat(chatId);
    const auto kept = cutHistory(context.messages.value_or(std::vector<APIChatMessage>{}), sentMessageCount());
    RequestChatConfigModel request{context.modelId, std::nullopt, {}};
    request.messages.push_back({"developer", MessageContent::text(context.systemPrompt)});
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& m = kept[i];
        // Every message but the last is sent as plain text, so pictures on earlier messages are
        // not sent. For example, with 10 stored messages and a history limit of 4, the request
        // holds the developer message, 3 plain messages and one wrapped final message.
        if (i + 1 < kept.size()) {
            request.messages.push_back({m.role, MessageContent::text(m.content)});
            continue;
        }
        // Only the newest message gets the task-prompt wrapping and its photo.
        const std::string text = context.wrapTaskPrompt(m.content);
        oxulog::line("===> Check request prompt 1: " + oxulog::clipped(text));
        oxulog::line("===> Check request prompt 2: " + oxulog::clipped(context.systemPrompt));
        request.messages.push_back({m.role, withPhoto(text, m.image)});
    }
    return request;
}

// Unlike chatRequest, an unknown chat gives nullopt, and the developer message is the fixed art
// instruction rather than the chat's system prompt.
std::optional<RequestChatConfigModel> APIClient::imagePromptRequest(const std::string& chatId) {
    const APIChatContext context = chat(chatId);
    if (!context.messages) return std::nullopt;
    const auto kept = cutHistory(*context.messages, sentMessageCount());
    RequestChatConfigModel request{context.modelId, std::nullopt, {}};
    request.messages.push_back({"developer", MessageContent::text(artPromptInstruction)});
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& m = kept[i];
        if (i + 1 < kept.size()) {
            request.messages.push_back({m.role, MessageContent::text(m.content)});
            continue;
        }
        const std::string& current = m.content;
        // With a single kept message, which happens when the history limit is 0 or 1, the current
        // text stands in as its own previous prompt.
        const std::string& previous = i > 0 ? kept[i - 1].content : current;
        const std::string composed = current + "Here this previous prompt: \"" + previous + "\"";
        // The combined text replaces every "prompt_user" placeholder in the configured
        // magic-prompt template.
        const std::string text = replaceAll(config().fluxMagicPrompt().prompt, "prompt_user", composed);
        request.messages.push_back({m.role, withPhoto(text, m.image)});
    }
    return request;
}

void APIClient::failLater(const JsonCompletion& completion, const Error& error) {
    // The error is copied into the queued work, so the caller's error value need not outlive this
    // call.
    deliverOnMain([completion, error] { completion(JsonResponse{std::nullopt, error}); });
}

void APIClient::postBackendJson(const std::string& address, const Json& payload, JsonCompletion completion,
                                bool logEncodingError) {
    auto body = encode(payload);
    if (!body) {
        // Only the image-prompt path asks for this log line, and the completion gets the same
        // error either way.
        if (logEncodingError) oxulog::line("Error encoding request model: " + encodingError().message);
        failLater(completion, encodingError());
        return;
    }
    // Only the body size is logged, never the body, which can hold chat text and photos.
    oxulog::line("DATA REQUEST ===>: " + std::to_string(body->size()) + " bytes");
    sendJson(backendPost(address, std::move(*body)), std::move(completion));
}

void APIClient::sendJson(HttpRequest request, JsonCompletion completion) {
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](Result<HttpResponse> r) {
        // JsonResponse::from turns both transport failures and JSON decoding into one response
        // value.
        completion(JsonResponse::from(r));
    });
}

// The token request carries only the device id header, with no bearer token, because the token is
// what it fetches. An invalid address reports code 400 here, where the other calls report -1.
void APIClient::getToken(const std::string& clientId, TokenCompletion completion) {
    const std::string address = config().apiEndpoint().get_token;
    if (!validURL(address)) {
        oxulog::line("=============> Invalid URL");
        deliverOnMain([completion] { completion(std::nullopt, Error{"Invalid URL", 400, "Invalid URL"}); });
        return;
    }
    HttpRequest request = HttpRequest::get(address, {{"X-Device-Id", clientId}});
    request.timeoutSeconds = requestTimeout;
    request.maxBodyBytes = maxTokenAnswerBytes;
    sendJson(std::move(request), [completion](const JsonResponse& r) { handleTokenResponse(r, completion); });
}

void APIClient::handleTokenResponse(const JsonResponse& response, const TokenCompletion& completion) {
    if (!response.value.ok()) {
        completion(std::nullopt, response.value.error());
        return;
    }
    const Json& value = response.value.value();
    // Only an object with a string "access_token" is accepted. A missing key, a non-string value
    // or a non-object body ends in the 500 format error below.
    if (value.is_object() && value.contains("access_token") && value["access_token"].is_string()) {
        completion(value["access_token"].get<std::string>(), std::nullopt);
        return;
    }
    completion(std::nullopt, Error{"Invalid response format", 500, "Invalid response format"});
}

void APIClient::generateTutor(const std::string& idea, JsonCompletion completion) {
    const std::string address = config().apiEndpoint().chat;
    const CreateTutorPromptModel prompt = config().createTutorPrompt();
    // chat("") is used only for the model id. With no chat source and no model version that id is
    // empty, because this path has no noModelError check. The idea replaces every
    // "replace_tutor_idea" in the user template, and json_object asks for a JSON reply.
    RequestModel request{chat("").modelId, FormatType{"json_object"},
                         {{"developer", prompt.system}, {"user", replaceAll(prompt.user, "replace_tutor_idea", idea)}}};
    if (!validURL(address)) return failLater(completion, invalidURLError());
    oxulog::line("===> LOG API: Request model ===> " + oxulog::clipped(request.debugDescription()));
    logToken();
    postBackendJson(address, request.toJson(), std::move(completion));
}

void APIClient::sendGreeting(const std::string& greeting, const std::string& chatId, JsonCompletion completion) {
    const std::string address = config().apiEndpoint().chat;
    const APIChatContext context = chat(chatId);
    // The greeting request holds just the system prompt and the assistant's greeting, with no user
    // message and no stored history.
    RequestModel request{context.modelId, std::nullopt, {{"developer", context.systemPrompt}, {"assistant", greeting}}};
    if (!validURL(address)) return failLater(completion, invalidURLError());
    oxulog::line("===> LOG API: Request model ===> " + oxulog::clipped(request.debugDescription()));
    logToken();
    postBackendJson(address, request.toJson(), std::move(completion));
}

void APIClient::sendChat(const std::string& chatId, JsonCompletion completion) {
    const std::string address = config().apiEndpoint().chat;
    // Both checks come before the chat is read, so nothing is built when either fails. A bad
    // address is reported ahead of a missing model.
    if (!validURL(address)) return failLater(completion, invalidURLError());
    if (!currentModelVersion) return failLater(completion, noModelError());
    const RequestChatConfigModel request = chatRequest(chatId);
    logToken();
    oxulog::line("===> LOG API: Request model ===> " + oxulog::clipped(request.debugDescription()));
    postBackendJson(address, request.toJson(), std::move(completion));
}

void APIClient::generateImagePrompt(const std::string& chatId, JsonCompletion completion) {
    oxulog::line("===> chat id: " + chatId);
    const std::string address = config().apiEndpoint().chat;
    if (!validURL(address)) return failLater(completion, invalidURLError());
    if (!currentModelVersion) return failLater(completion, noModelError());
    const auto request = imagePromptRequest(chatId);
    // An unknown chat id is the only way imagePromptRequest returns nothing.
    if (!request) {
        failLater(completion, Error{"", -1, "The conversation was not found."});
        return;
    }
    oxulog::line("===> LOG API: Request model ===> " + oxulog::clipped(request->debugDescription()));
    postBackendJson(address, request->toJson(), std::move(completion), true);
}

void APIClient::textToSpeech(const std::string& text, DataCompletion completion) {
    const std::string address = config().apiEndpoint().text2speech;
    if (!validURL(address)) {
        deliverOnMain([completion] { completion(DataResponse{std::nullopt, invalidURLError()}); });
        return;
    }
    // The voice id is read from the settings store at each call, so a voice change applies to the
    // next request.
    const RequestTextToSpeechModel model{config().text2speechModel(), text, UserDefaultService::shared().voiceConfig().voiceID};
    auto body = encode(model.toJson());
    if (!body) {
        deliverOnMain([completion] { completion(DataResponse{std::nullopt, encodingError()}); });
        return;
    }
    oxulog::line("DATA REQUEST ===>: " + std::to_string(body->size()) + " bytes");
    // The speech request goes through keyedPost with the chat service key, and its reply is kept
    // as raw bytes up to 16 MiB.
    HttpClient::shared().send(keyedPost(address, chatServiceKey(), std::move(*body), maxSpeechAnswerBytes), [completion](Result<HttpResponse> r) {
        logTextToSpeechResponse(DataResponse::from(r), completion);
    });
}

void APIClient::logTextToSpeechResponse(const DataResponse& response, const DataCompletion& completion) {
    // The caller is answered before the log line is written. Without a status code, the log shows
    // "nil".
    completion(response);
    const std::string status = response.statusCode() ? std::to_string(*response.statusCode()) : "nil";
    const std::string what = response.value.ok() ? std::to_string(response.value.value().size()) + " bytes"
                                                 : "error " + response.value.error().message;
    oxulog::line("===> LOG API - TEXT2SPEECH: RESPONSE " + what + " STATUS CODE: " + status);
}

void APIClient::generateImage(const std::string& prompt, ImageJobCompletion completion) {
    const std::string address = config().apiEndpoint().flux;
    if (!validURL(address)) {
        deliverOnMain([completion] { completion(std::nullopt, Error{"", -1, "Invalid URL"}); });
        return;
    }
    // This is a copy of the configured job settings, so setting the prompt here does not change
    // the configuration.
    FluxConfigModel flux = config().fluxConfig();
    flux.input.prompt = prompt;
    auto body = encode(flux.toJson());
    if (!body) {
        deliverOnMain([completion] { completion(std::nullopt, encodingError()); });
        return;
    }
    postImageGeneration(address, std::move(*body), std::move(completion));
}

void APIClient::postImageGeneration(const std::string& url, std::string body, ImageJobCompletion completion) {
    sendJson(keyedPost(url, imageServiceToken(), std::move(body), maxImageJobAnswerBytes), [completion](const JsonResponse& r) { handleImageGenerationResponse(r, completion); });
}

void APIClient::handleImageGenerationResponse(const JsonResponse& response, const ImageJobCompletion& completion) {
    if (!response.value.ok()) {
        // On failure the completion runs before the error is logged.
        completion(std::nullopt, response.value.error());
        oxulog::line("Error: " + response.value.error().message);
        return;
    }
    const Json& value = response.value.value();
    // The replace handler lets a reply holding invalid UTF-8 be logged without dump throwing.
    oxulog::line("===> Result: " + oxulog::clipped(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
    // The job's poll address must be a string at urls.get. Anything else completes with the
    // structure error and no address.
    if (value.is_object() && value.contains("urls") && value["urls"].is_object() && value["urls"].contains("get") &&
        value["urls"]["get"].is_string()) {
        completion(value["urls"]["get"].get<std::string>(), std::nullopt);
        return;
    }
    oxulog::line("Invalid response structure");
    completion(std::nullopt, Error{"", -1, "Invalid response structure"});
}

void APIClient::fetchImageResult(const std::string& pollLocation, ImageResultCompletion completion) {
    const auto url = validURL(pollLocation);
    if (!url) {
        deliverOnMain([completion] { completion(std::nullopt, Error{"Invalid URL", -1, "Invalid URL"}); });
        return;
    }
    // The poll address comes from the server's reply: the image-service token goes only to the
    // configured image service's own scheme, host and port.
    const auto service = validURL(config().apiEndpoint().flux);
    // An unusable configured image address also refuses the poll, since there is no origin to
    // compare against.
    if (!service || !sameOrigin(*url, *service)) {
        deliverOnMain([completion] {
            completion(std::nullopt, Error{"Invalid URL", -1, "The image job's address is not on the image service's host."});
        });
        return;
    }
    HttpRequest request = HttpRequest::get(pollLocation, {{"Authorization", "Bearer " + imageServiceToken()}});
    request.timeoutSeconds = requestTimeout;
    request.maxBodyBytes = maxImageJobAnswerBytes;
    HttpClient::shared().send(std::move(request), [completion](Result<HttpResponse> r) {
        // Transport errors pass through unchanged. A body that is not JSON, or JSON that does not
        // decode into the model, ends as the Result's error.
        if (!r.ok()) {
            handleImageResultResponse(r.error(), completion);
            return;
        }
        auto json = r.value().json();
        handleImageResultResponse(json.ok() ? decodeJson<GetGenerateArayResultModel>(json.value())
                                            : Result<GetGenerateArayResultModel>(json.error()),
                                  completion);
    });
}

void APIClient::handleImageResultResponse(const Result<GetGenerateArayResultModel>& result,
                                          const ImageResultCompletion& completion) {
    oxulog::line("===> API - GET GENERATE: " + oxulog::clipped(result.ok() ? result.value().debugDescription() : result.error().message));
    if (result.ok()) completion(result.value(), std::nullopt);
    else completion(std::nullopt, result.error());
}

rx::Disposable APIClient::pollImageResult(const std::string& pollLocation, ImageResultCompletion completion,
                                          double timeoutSeconds) {
    // The Poll is shared by the deadline, the timer callbacks and the returned handle. Its done
    // flag lets only the first of result, failure, timeout or dispose take effect.
    struct Poll {
        bool done = false;
        rx::SerialDisposable timer;
        rx::Disposable deadline;
        std::function<void()> step;  // kept here until the poll ends, whoever holds the handle
    };
    auto poll = std::make_shared<Poll>();
    // finish runs once at most. It cancels the timer and the deadline, and clears step before
    // completing, so no later fetch or timeout follows.
    auto finish = [poll, completion](std::optional<GetGenerateArayResultModel> r, std::optional<Error> e) {
        if (poll->done) return;
        poll->done = true;
        poll->timer.asDisposable().dispose();
        poll->deadline.dispose();
        // Clearing step drops the copy of finish it holds. That copy holds the Poll, so this
        // releases the Poll once nothing else refers to it.
        poll->step = nullptr;
        completion(std::move(r), std::move(e));
    };
    // The deadline starts before the first fetch, so timeoutSeconds covers the whole job,
    // including slow fetches.
    poll->deadline = Schedulers::main()->scheduleAfter(timeoutSeconds, [finish] {
        finish(std::nullopt, Error{"", -1001, "The picture took too long to make."});
    });
    std::weak_ptr<Poll> weakPoll = poll;
    poll->step = [weakPoll, pollLocation, finish] {
        auto p = weakPoll.lock();
        // A fetch already in flight still returns. The done check makes its result ignored after a
        // timeout or dispose.
        if (!p || p->done) return;
        fetchImageResult(pollLocation, [weakPoll, finish](std::optional<GetGenerateArayResultModel> r, std::optional<Error> e) {
            auto p = weakPoll.lock();
            if (!p || p->done) return;
            // Any status other than "starting" or "processing" ends the poll and is passed on as a
            // result, not an error. For example, "succeeded" and "failed" both end it. A missing
            // result without an error also ends it.
            if (e || !r || (r->status != "starting" && r->status != "processing")) {
                finish(std::move(r), std::move(e));
                return;
            }
            // The next fetch is scheduled only after this one has returned, so fetches never
            // overlap. set() replaces the previous timer.
            p->timer.set(Schedulers::main()->scheduleAfter(imagePollInterval, [weakPoll] {
                if (auto q = weakPoll.lock(); q && q->step) q->step();
            }));
        });
    };
    // The first fetch runs at once, not after one interval.
    poll->step();
    // Disposing the handle stops the poll without calling the completion.
    return rx::Disposable::create([poll] {
        poll->done = true;
        poll->timer.asDisposable().dispose();
        poll->deadline.dispose();
        poll->step = nullptr;
    });
}

// Each context-bound overload only wraps the completion with whileAlive and forwards it, so every
// check and every main-thread delivery comes from the plain version.
void APIClient::getToken(const std::string& clientId, QObject* context, TokenCompletion completion) {
    getToken(clientId, whileAlive(context, std::move(completion)));
}

void APIClient::generateTutor(const std::string& idea, QObject* context, JsonCompletion completion) {
    generateTutor(idea, whileAlive(context, std::move(completion)));
}

void APIClient::sendGreeting(const std::string& greeting, const std::string& chatId, QObject* context,
                             JsonCompletion completion) {
    sendGreeting(greeting, chatId, whileAlive(context, std::move(completion)));
}

void APIClient::sendChat(const std::string& chatId, QObject* context, JsonCompletion completion) {
    sendChat(chatId, whileAlive(context, std::move(completion)));
}

void APIClient::generateImagePrompt(const std::string& chatId, QObject* context, JsonCompletion completion) {
    generateImagePrompt(chatId, whileAlive(context, std::move(completion)));
}

void APIClient::textToSpeech(const std::string& text, QObject* context, DataCompletion completion) {
    textToSpeech(text, whileAlive(context, std::move(completion)));
}

void APIClient::generateImage(const std::string& prompt, QObject* context, ImageJobCompletion completion) {
    generateImage(prompt, whileAlive(context, std::move(completion)));
}

void APIClient::fetchImageResult(const std::string& pollLocation, QObject* context, ImageResultCompletion completion) {
    fetchImageResult(pollLocation, whileAlive(context, std::move(completion)));
}

rx::Disposable APIClient::pollImageResult(const std::string& pollLocation, QObject* context,
                                          ImageResultCompletion completion, double timeoutSeconds) {
    return pollImageResult(pollLocation, whileAlive(context, std::move(completion)), timeoutSeconds);
}
