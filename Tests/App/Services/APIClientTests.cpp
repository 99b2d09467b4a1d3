/*
 * Tests how APIClient builds requests and hands back answers, using the ServiceFixture's test
 * backend, whose stored chats, task prompt, current model version, configuration and token feed
 * the client. Chat bodies carry the developer prompt, the history cut to the model version's
 * limit, the task prompt before the newest user text, and photos as PNG data URLs. The art prompt
 * rewrite, tutor and greeting bodies each have their own shape. Other tests pin which headers each
 * call sends, the local key setting, speech bodies, and errors when nothing can be sent. They also
 * cover status and failure mapping, per-kind answer size limits, token parsing, logs without
 * secrets, and completions dropped once their QObject caller is destroyed.
 */
#include "RawHttpCapture.h"
#include "ServiceFixture.h"
#include "VirtualTime.h"

#include "Services/SpeechRequest.h"

#include "Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

// Blocks until the completion runs; if it never does, an error with domain "test" is returned, so
// the caller's checks fail rather than read an empty value.
JsonResponse sendChatAndWait(const std::string& chatId) {
    std::optional<JsonResponse> out;
    APIClient::sendChat(chatId, [&](const JsonResponse& r) { out = r; });
    waitUntil([&] { return out.has_value(); });
    return out.value_or(JsonResponse{std::nullopt, Error{"test", 0, "no completion"}});
}

Json msg(const char* role, Json content) { return Json{{"role", role}, {"content", std::move(content)}}; }

// A user content array: the text part, then the image as a base64 PNG data URL.
Json photoParts(const std::string& text, const std::string& image) {
    return Json::array({Json{{"type", "text"}, {"text", text}},
                        Json{{"type", "image_url"}, {"image_url", Json{{"url", "data:image/png;base64," + image}}}}});
}

}  // namespace

using APIClientRequests = ServiceFixture;

TEST_F(APIClientRequests, ChatSendsTheCutHistoryWithTheTaskPromptAndPhoto) {
    // Three stored messages; the assistant's image is never sent, only user photos are.
    chats["c1"] = {{"user", "first question", std::nullopt}, {"assistant", "an answer", "ignored-image"},
                   {"user", "look at this", "iVBORw0KGgo="}};
    taskPrompt = "Check grammar: ";
    // A history limit of 2: the first question is cut, leaving the assistant's answer and the
    // newest user message, whose text gets the task prompt in front.
    currentModelVersion = version(2);
    auto reply = sendChatAndWait("c1");
    ASSERT_TRUE(reply.value.ok()) << reply.value.error().message;
    EXPECT_EQ(reply.statusCode(), 200);

    const auto log = backend.requests("/chat");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    // The backend route carries the device id, a JSON content type and the fixture's bearer token.
    EXPECT_EQ(log[0].header("X-Device-Id"), "device-1");
    EXPECT_EQ(log[0].header("Content-Type"), "application/json");
    EXPECT_EQ(log[0].header("Authorization"), "Bearer " + token);
    const Json expected{{"model", "model-x"},
                        {"messages", Json::array({msg("developer", "SYS tutor"), msg("assistant", "an answer"),
                                                  msg("user", photoParts("Check grammar: look at this", "iVBORw0KGgo="))})}};
    EXPECT_EQ(Json::parse(log[0].body), expected);
}

TEST_F(APIClientRequests, HistoryLimitsAndMissingChats) {
    chats["c1"] = {{"user", "a", std::nullopt}, {"assistant", "b", std::nullopt}, {"user", "c", ""}};
    struct Case {
        const char* name;
        std::optional<std::int64_t> limit;  // none: no current model version
        std::string chatId;
        Json messages;                      // null: nothing is sent
    };
    // Limit traces: 0 and -3 keep only the newest message, 1 also keeps only "c", and 99 keeps all
    // three; an unknown chat sends the developer prompt alone.
    const std::vector<Case> cases = {
        // The current message is always sent, whatever the limit.
        {"limit 0", 0, "c1", Json::array({msg("developer", "SYS tutor"), msg("user", "c")})},
        {"negative limit", -3, "c1", Json::array({msg("developer", "SYS tutor"), msg("user", "c")})},
        {"no model version", std::nullopt, "c1", Json()},
        {"unknown chat", 10, "nope", Json::array({msg("developer", "SYS tutor")})},
        // An empty stored image is no photo: a plain text, never an empty data URL.
        {"limit 1, empty image", 1, "c1", Json::array({msg("developer", "SYS tutor"), msg("user", "c")})},
        {"limit over length", 99, "c1",
         Json::array({msg("developer", "SYS tutor"), msg("user", "a"), msg("assistant", "b"), msg("user", "c")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a limit removes the model version, which makes the client fail before
        // sending anything.
        if (c.limit) currentModelVersion = version(*c.limit);
        else currentModelVersion.reset();
        backend.clearRequests();
        const JsonResponse reply = sendChatAndWait(c.chatId);
        // A null messages value marks the no-model case: the call fails with noModelError's
        // message, and no request reaches /chat.
        if (c.messages.is_null()) {
            ASSERT_FALSE(reply.value.ok());
            EXPECT_EQ(reply.value.error().message, APIClient::noModelError().message);
            EXPECT_TRUE(backend.requests("/chat").empty());
            continue;
        }
        ASSERT_TRUE(reply.value.ok());
        EXPECT_EQ(lastBody("/chat")["messages"], c.messages);
    }
}

TEST_F(APIClientRequests, ArtPromptRewriteComposesCurrentAndPreviousPrompt) {
    chats["one"] = {{"user", "a castle", std::nullopt}};
    chats["three"] = {{"user", "a cat", std::nullopt}, {"assistant", "art: a cat in oil", std::nullopt},
                      {"user", "now a dog", "UE5H"}};
    struct Case {
        std::string chatId;
        Json last;
    };
    // The rewrite sends "Rewrite as art: " plus the newest user text, then quotes the previous
    // prompt: the last assistant reply if one exists, otherwise the newest text itself, as chat
    // "one" shows.
    for (const auto& c : std::vector<Case>{
             {"one", msg("user", "Rewrite as art: a castleHere this previous prompt: \"a castle\"")},
             {"three", msg("user", photoParts("Rewrite as art: now a dogHere this previous prompt: \"art: a cat in oil\"", "UE5H"))}}) {
        SCOPED_TRACE(c.chatId);
        bool done = false;
        APIClient::generateImagePrompt(c.chatId, [&](const JsonResponse& r) {
            EXPECT_TRUE(r.value.ok());
            done = true;
        });
        wait(done);
        const Json body = lastBody("/chat");
        EXPECT_EQ(body["messages"].front(), msg("developer", APIClient::artPromptInstruction));
        EXPECT_EQ(body["messages"].back(), c.last);
        // Unlike generateTutor, the rewrite asks for no JSON response format.
        EXPECT_FALSE(body.contains("response_format"));
    }
    // With a history limit of 0 the new request is still the one rewritten.
    currentModelVersion = version(0);
    bool rewritten = false;
    APIClient::generateImagePrompt("three", [&](const JsonResponse&) { rewritten = true; });
    wait(rewritten);
    // With the history cut away, the previous prompt falls back to the newest text, "now a dog".
    EXPECT_EQ(lastBody("/chat")["messages"],
              Json::array({msg("developer", APIClient::artPromptInstruction),
                           msg("user", photoParts("Rewrite as art: now a dogHere this previous prompt: \"now a dog\"", "UE5H"))}));
    // A chat that does not exist completes with an error and sends nothing.
    backend.clearRequests();
    std::optional<JsonResponse> missing;
    APIClient::generateImagePrompt("nope", [&](const JsonResponse& r) { missing = r; });
    ASSERT_TRUE(waitUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(missing->value.ok());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(APIClientRequests, TutorAndGreetingBodies) {
    bool done = false;
    APIClient::generateTutor("speak French", [&](const JsonResponse& r) {
        EXPECT_TRUE(r.value.ok());
        done = true;
    });
    wait(done);
    // The tutor request asks for a JSON object and repeats the description in brackets after it.
    EXPECT_EQ(lastBody("/chat"),
              (Json{{"model", "model-x"},
                    {"response_format", Json{{"type", "json_object"}}},
                    {"messages", Json::array({msg("developer", "You draft tutors."),
                                              msg("user", "Make a tutor for: speak French (speak French)")})}}));
    done = false;
    // Chat "c9" has no stored messages; the greeting is sent as an assistant turn after the
    // developer prompt.
    APIClient::sendGreeting("Hello! Ready?", "c9", [&](const JsonResponse&) { done = true; });
    wait(done);
    EXPECT_EQ(lastBody("/chat"), (Json{{"model", "model-x"},
                                       {"messages", Json::array({msg("developer", "SYS tutor"), msg("assistant", "Hello! Ready?")})}}));
}

TEST_F(APIClientRequests, HeadersGoOutInTheirOrderAndOnlyWhereTheyBelong) {
    // One canned answer that every route accepts: it holds a token, an image job's URLs and a
    // finished status.
    RawHttpCapture capture(R"({"access_token":"t","urls":{"get":"x"},"status":"succeeded"})");
    config.endpoints = APIEndPointModel{capture.url("/chat"), capture.url("/token"), capture.url("/flux"), capture.url("/tts")};
    chats["c"] = {{"user", "hi", std::nullopt}};
    int done = 0;
    auto json = [&](const JsonResponse&) { done++; };
    auto pair = [&](auto, auto) { done++; };
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string requestLine;
        std::vector<std::string> headers;
    };
    // Headers are compared by name in the order they go out: the backend's chat route gets all
    // three, the speech and image services get no device id, the token call gets only the device
    // id, and the job poll gets only Authorization.
    const std::vector<std::string> backendHeaders = {"X-Device-Id", "Content-Type", "Authorization"};
    const std::vector<std::string> serviceHeaders = {"Content-Type", "Authorization"};
    const std::vector<Case> cases = {
        {"getToken", [&] { APIClient::getToken("device-1", pair); }, "GET /token HTTP/1.1", {"X-Device-Id"}},
        {"generateTutor", [&] { APIClient::generateTutor("x", json); }, "POST /chat HTTP/1.1", backendHeaders},
        {"sendGreeting", [&] { APIClient::sendGreeting("g", "c", json); }, "POST /chat HTTP/1.1", backendHeaders},
        {"sendChat", [&] { APIClient::sendChat("c", json); }, "POST /chat HTTP/1.1", backendHeaders},
        {"generateImagePrompt", [&] { APIClient::generateImagePrompt("c", json); }, "POST /chat HTTP/1.1", backendHeaders},
        {"textToSpeech", [&] { APIClient::textToSpeech("t", [&](const DataResponse&) { done++; }); }, "POST /tts HTTP/1.1", serviceHeaders},
        {"generateImage", [&] { APIClient::generateImage("p", pair); }, "POST /flux HTTP/1.1", serviceHeaders},
        {"fetchImageResult", [&] { APIClient::fetchImageResult(capture.url("/jobs/1"), pair); }, "GET /jobs/1 HTTP/1.1", {"Authorization"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        done = 0;
        capture.requests.clear();
        c.send();
        // Each case waits for exactly one completion and one captured request.
        ASSERT_TRUE(waitUntil([&] { return done == 1; }));
        ASSERT_EQ(capture.requests.size(), 1u);
        EXPECT_EQ(capture.requests[0].requestLine, c.requestLine);
        EXPECT_EQ(RawHttpCapture::appHeaderNames(capture.requests[0]), c.headers);
    }
}

TEST_F(APIClientRequests, ServiceCredentialsFollowTheLocalKeySetting) {
    // These variables take effect only when config.localKey is set, as the second case, run with
    // the same variables, shows.
    qputenv("OXU_LOCAL_CHAT_KEY", "local-chat-key");
    qputenv("OXU_LOCAL_IMAGE_TOKEN", "local-image-token");
    struct Case {
        bool local;
        APIKeyModel keys;
        std::string speech, image;
    };
    for (const auto& c : std::vector<Case>{{true, {"o", "r"}, "Bearer local-chat-key", "Bearer local-image-token"},
                                           {false, {"o", "r"}, "Bearer o", "Bearer r"},
                                           // HTTP drops the trailing space of "Bearer " on the wire.
                                           {false, {"", ""}, "Bearer", "Bearer"}}) {
        config.localKey = c.local;
        config.keys = c.keys;
        backend.clearRequests();
        int done = 0;
        APIClient::textToSpeech("hi", [&](const DataResponse&) { done++; });
        APIClient::generateImage("p", [&](auto, auto) { done++; });
        ASSERT_TRUE(waitUntil([&] { return done == 2; }, 15000));
        EXPECT_EQ(backend.requests("/tts").at(0).header("Authorization"), c.speech);
        EXPECT_EQ(backend.requests("/flux").at(0).header("Authorization"), c.image);
    }
    qunsetenv("OXU_LOCAL_CHAT_KEY");
    qunsetenv("OXU_LOCAL_IMAGE_TOKEN");
    // With the variables unset, the local credentials are empty.
    EXPECT_EQ(APIClient::localChatServiceKey(), "");  // nothing is compiled in
    EXPECT_EQ(APIClient::localImageServiceToken(), "");
}

TEST_F(APIClientRequests, SpeechBodyAndAudioWhateverTheStatus) {
    // The stored voice goes into the speech body.
    UserDefaultService::shared().setVoiceConfig(VoiceConfigModel{"nova", false});
    std::optional<DataResponse> out;
    APIClient::textToSpeech("Read me", [&](const DataResponse& r) { out = r; });
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }, 15000));
    ASSERT_TRUE(out->value.ok());
    EXPECT_FALSE(out->value.value().empty());
    EXPECT_EQ(lastBody("/tts"), (Json{{"model", "tts-1"}, {"input", "Read me"}, {"voice", "nova"}}));

    // A server error still completes with ok data: the body is handed over as audio, with status
    // 500.
    backend.setFault("/tts", RouteFault{500, R"({"error":"x"})"});
    out.reset();
    APIClient::textToSpeech("Read me", [&](const DataResponse& r) { out = r; });
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    ASSERT_TRUE(out->value.ok());
    EXPECT_EQ(out->statusCode(), 500);
    EXPECT_EQ(out->value.value(), R"({"error":"x"})");
}

TEST_F(APIClientRequests, EveryOperationCompletesWhenItCannotBeSent) {
    config.endpoints = APIEndPointModel{};  // before configuration arrives every address is empty
    struct Outcome {
        std::string domain;
        int code;
    };
    std::vector<std::pair<std::string, Outcome>> got;
    auto json = [&](const char* name) {
        return [&, name](const JsonResponse& r) { got.push_back({name, {r.value.error().domain, r.value.error().code}}); };
    };
    auto pair = [&](const char* name) {
        return [&, name](auto, std::optional<Error> e) { got.push_back({name, {e->domain, e->code}}); };
    };
    APIClient::getToken("d", pair("getToken"));
    APIClient::generateTutor("x", json("generateTutor"));
    APIClient::sendGreeting("g", "c", json("sendGreeting"));
    APIClient::sendChat("c", json("sendChat"));
    APIClient::generateImagePrompt("c", json("generateImagePrompt"));
    APIClient::textToSpeech("t", [&](const DataResponse& r) { got.push_back({"textToSpeech", {r.value.error().domain, r.value.error().code}}); });
    APIClient::generateImage("p", pair("generateImage"));
    APIClient::fetchImageResult("", pair("fetchImageResult"));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 8; }));
    // getToken is the only call that reports code 400, and generateImage the only one with an
    // empty domain.
    const std::map<std::string, std::pair<std::string, int>> expected = {
        {"getToken", {"Invalid URL", 400}},     {"generateTutor", {"Invalid URL", -1}}, {"sendGreeting", {"Invalid URL", -1}},
        {"sendChat", {"Invalid URL", -1}},      {"generateImagePrompt", {"Invalid URL", -1}},
        {"textToSpeech", {"Invalid URL", -1}},  {"generateImage", {"", -1}},            {"fetchImageResult", {"Invalid URL", -1}}};
    for (const auto& [name, outcome] : got) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcome.domain, expected.at(name).first);
        EXPECT_EQ(outcome.code, expected.at(name).second);
    }
    // None of the eight calls reached the backend.
    EXPECT_TRUE(backend.requests().empty());

    // A body that cannot be written (text that is not UTF-8) also completes with an error.
    config.endpoints.chat = backend.url("/chat");
    config.endpoints.flux = backend.url("/flux");
    // Bytes that are not valid UTF-8, in a chat message and in an image prompt.
    chats["bad"] = {{"user", "\xff\xfe", std::nullopt}};
    int errors = 0;
    APIClient::sendChat("bad", [&](const JsonResponse& r) { errors += !r.value.ok(); });
    // Both calls fail before sending; errors counts one failure from each.
    APIClient::generateImage("\xff", [&](auto, std::optional<Error> e) { errors += e.has_value(); });
    ASSERT_TRUE(waitUntil([&] { return errors == 2; }));
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(APIClientRequests, RepliesAndFailuresReachTheCaller) {
    struct Case {
        const char* name;
        RouteFault fault;
        std::optional<int> status;
        bool parsed;
        int errorCode;
    };
    // Timeouts are capped at 0.5 s, so the "too slow" route fails quickly with timedOut.
    HttpClient::shared().setTimeoutCap(0.5);
    // A JSON error body is a parsed answer passed on with its status; a body that is not JSON
    // fails as unparseable; a dropped connection or a timeout gives no status at all.
    for (const auto& c : std::vector<Case>{
             {"refused with detail", RouteFault{401, R"({"detail":"Could not validate credentials"})"}, 401, true, 0},
             {"error without detail", RouteFault{500, "Internal Server Error"}, 500, false, HttpClient::cannotParseResponse},
             {"dropped", RouteFault{0, "", 0, true}, std::nullopt, false, HttpClient::networkConnectionLost},
             {"too slow", RouteFault{200, "{}", 3000}, std::nullopt, false, HttpClient::timedOut}}) {
        SCOPED_TRACE(c.name);
        backend.setFault("/chat", c.fault);
        auto r = sendChatAndWait("c");
        EXPECT_EQ(r.statusCode(), c.status);
        ASSERT_EQ(r.value.ok(), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(r.value.value()["detail"], "Could not validate credentials");
        } else {
            EXPECT_EQ(r.value.error().code, c.errorCode);
        }
    }
}

TEST_F(APIClientRequests, AnswersOverTheirKindsLimitFailAsTooLarge) {
    struct Case {
        const char* route;
        std::size_t limit;
        std::function<void(std::function<void(std::optional<Error>)>)> call;
    };
    // The poll address lies on the backend, so the /jobs route's answer applies to it.
    const std::string poll = backend.url("/jobs/job-1");
    const Case cases[] = {
        {"/chat", APIClient::maxChatAnswerBytes,
         [](auto done) { APIClient::sendChat("c", [done](const JsonResponse& r) { done(r.value.ok() ? std::nullopt : std::optional(r.value.error())); }); }},
        {"/token", APIClient::maxTokenAnswerBytes, [](auto done) { APIClient::getToken("device-1", [done](auto, auto e) { done(e); }); }},
        {"/flux", APIClient::maxImageJobAnswerBytes, [](auto done) { APIClient::generateImage("a cat", [done](auto, auto e) { done(e); }); }},
        {"/jobs", APIClient::maxImageJobAnswerBytes, [poll](auto done) { APIClient::fetchImageResult(poll, [done](auto, auto e) { done(e); }); }},
    };
    // (Speech has its own 16 MB limit the same way; a body that large is too slow to serve here.)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        for (const std::size_t size : {c.limit, c.limit + 1}) {
            // A JSON text of exactly `size` bytes, of letters that do not compress away.
            std::string text(size - 2, 'a');
            std::uint32_t seed = 7;
            // A fixed-seed linear congruential step; its top byte modulo 26 picks each letter, so
            // the text is the same on every run.
            for (char& ch : text) ch = char('a' + ((seed = seed * 1664525u + 1013904223u) >> 24) % 26);
            backend.setFault(c.route, RouteFault{200, "\"" + text + "\""});
            bool done = false;
            std::optional<Error> error;
            c.call([&](std::optional<Error> e) {
                error = e;
                done = true;
            });
            wait(done, 15000);
            // At exactly the limit the answer is accepted; one byte more fails with
            // dataLengthExceedsMaximum.
            const bool tooLarge = error && error->code == HttpClient::dataLengthExceedsMaximum;
            EXPECT_EQ(tooLarge, size > c.limit) << size << (error ? " " + error->message : "");
        }
    }
}

TEST_F(APIClientRequests, TokenReplies) {
    struct Case {
        const char* name;
        RouteFault fault;
        bool token;
        int code;
    };
    // A reply without a text access_token fails with code 500 and domain "Invalid response
    // format", whatever its status; a body that is not JSON fails as unparseable.
    for (const auto& c : std::vector<Case>{{"issued", {}, true, 0},
                                           {"detail only, 200", RouteFault{200, R"({"detail":"nope"})"}, false, 500},
                                           {"detail only, 403", RouteFault{403, R"({"detail":"nope"})"}, false, 500},
                                           {"token not a text", RouteFault{200, R"({"access_token":5})"}, false, 500},
                                           {"not JSON", RouteFault{200, "<html>"}, false, HttpClient::cannotParseResponse}}) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        // The "issued" case has status 0 and sets no fault, so the backend answers normally.
        if (c.fault.status) backend.setFault("/token", c.fault);
        std::optional<std::string> token;
        std::optional<Error> error;
        bool done = false;
        APIClient::getToken("device-1", [&](auto t, auto e) {
            token = t;
            error = e;
            done = true;
        });
        wait(done);
        EXPECT_EQ(token.has_value(), c.token);
        if (!c.token) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.code);
            if (c.code == 500) {
                EXPECT_EQ(error->domain, "Invalid response format");
            }
        }
    }
    // The device id header is checked on the last token request sent.
    EXPECT_EQ(backend.requests("/token").back().header("X-Device-Id"), "device-1");
}

TEST_F(APIClientRequests, SecretsAreNeverPrinted) {
    std::vector<std::string> lines;
    // Every log line is captured while a chat with a photo and a tutor request are sent.
    auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
    chats["c"] = {{"user", "hello", "QUJDREVGR0g="}};
    sendChatAndWait("c");
    bool done = false;
    APIClient::generateTutor("x", [&](const JsonResponse&) { done = true; });
    wait(done);
    oxulog::setSink(previous);
    bool sawToken = false;
    for (const auto& l : lines) {
        EXPECT_EQ(l.find(token), std::string::npos) << l;
        EXPECT_EQ(l.find("QUJDREVGR0g="), std::string::npos) << l;  // photos print as their length
        // The token is logged only as a "<set," marker, and at least one such line must appear.
        sawToken |= l.rfind("===> token ID ====: <set,", 0) == 0;
    }
    EXPECT_TRUE(sawToken);
}

// A request bound to a caller that is gone still goes out, but its completion does nothing: a
// closed screen is never called back. The handled answer lets go of the completion, which says
// when to look.
TEST_F(APIClientRequests, ACompletionIsDroppedOnceItsCallerIsGone) {
    chats["c1"] = {{"user", "hello", std::nullopt}};
    // An MP3 frame for every part: nothing is synthesised.
    backend.setFault("/tts", RouteFault{200, std::string("\xFF\xFB\x90\x00", 4) + std::string(200, '\0')});
    using Call = std::function<void(QObject* context, std::function<void()> ran)>;
    // Each operation takes an optional QObject caller and a function to call from its completion.
    struct Operation { const char* name; const char* path; Call call; };
    // Two sentences of 3000 letters each, which SpeechRequest reads in two parts.
    const std::string longText = std::string(3000, 'a') + ". " + std::string(3000, 'b') + ".";
    const std::vector<Operation> operations{
        {"sendChat", "/chat", [](QObject* c, auto ran) { APIClient::sendChat("c1", c, [ran](const JsonResponse&) { ran(); }); }},
        {"getToken", "/token", [](QObject* c, auto ran) { APIClient::getToken("device-1", c, [ran](auto, auto) { ran(); }); }},
        {"generateImage", "/flux", [](QObject* c, auto ran) { APIClient::generateImage("p", c, [ran](auto, auto) { ran(); }); }},
        {"read aloud in two parts", "/tts",
         [longText](QObject* c, auto ran) { SpeechRequest::read(longText, c, [ran](const DataResponse&) { ran(); }); }},
    };
    struct Case { const char* name; bool hasCaller; bool callerGone; bool runs; };
    for (const auto& operation : operations) {
        for (auto c : {Case{"caller alive", true, false, true}, Case{"caller gone", true, true, false},
                       Case{"no caller", false, false, true}}) {
            SCOPED_TRACE(std::string(operation.name) + ": " + c.name);
            backend.clearRequests();
            auto caller = std::make_unique<QObject>();
            bool ran = false;
            // Captured only by the completion: once its use count is back to 1, the client has let
            // go of the completion and the outcome is final.
            auto held = std::make_shared<int>(0);
            // A null caller means no caller at all, and the completion then always runs.
            operation.call(c.hasCaller ? caller.get() : nullptr, [&ran, held] { ran = true; });
            // The caller is destroyed right after the call, before the test waits for any answer.
            if (c.callerGone) caller.reset();
            ASSERT_TRUE(waitUntil([&] { return held.use_count() == 1; }, 15000));
            EXPECT_EQ(ran, c.runs);
            // A long text is read in two parts; once its caller is gone no further part is asked for.
            const std::size_t requests = std::string(operation.path) == "/tts" && c.runs ? 2 : 1;
            EXPECT_EQ(backend.requests(operation.path).size(), requests);
        }
    }
}
