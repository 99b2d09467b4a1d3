/*
 * Drives a LoopbackBackend over the shared HttpClient and checks what it serves: device-bound
 * tokens, the chat answers for plain, tutor and art-prompt requests, refusal of bad bodies, MP3
 * speech, image jobs advanced by polling, config long-polling, one-shot faults and generated model
 * pictures. ChatResponder's art prompt and SpeechMaker's process handling are also tested
 * directly. call() turns each asynchronous send into a blocking request, chat() builds an
 * authorised chat POST, and speechToolsLeft() scans /proc for tool processes this test process
 * started. Tests that talk to the server each build their own LoopbackBackend.
 */
#include "AudioFixtures.h"
#include "ChatResponder.h"
#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "Network/HttpClient.h"
#include "SpeechMaker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>

#include <pthread.h>
#include <unistd.h>

namespace {

// Blocks until the send callback has stored a result, with a 10000 limit handed to waitUntil. A
// timeout or transport error is recorded as a non-fatal failure and a default HttpResponse comes
// back, so the test goes on and fails on its own checks.
HttpResponse call(HttpRequest request) {
    std::optional<Result<HttpResponse>> out;
    HttpClient::shared().send(std::move(request), [&](Result<HttpResponse> r) { out = std::move(r); });
    waitUntil([&] { return out.has_value(); }, 10000);
    if (!out || !out->ok()) {
        ADD_FAILURE() << "no response: " << (out ? out->error().message : "timeout");
        return {};
    }
    return out->value();
}

// Headers are in a fixed order with Content-Type second; ChatRefusesMalformedBodies relies on that
// when it rewrites headers[1].
HttpRequest chat(const LoopbackBackend& b, const std::string& token, const std::string& device, const Json& body) {
    return HttpRequest::post(b.url("/chat"),
                             {{"X-Device-Id", device}, {"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
                             body.dump());
}

// The smallest accepted body: one developer message with content "S", then one user message with
// the given text.
Json plainChat(const std::string& text) {
    return Json{{"model", "m1"}, {"messages", Json::array({Json{{"role", "developer"}, {"content", "S"}},
                                                           Json{{"role", "user"}, {"content", text}}})}};
}

// Fewer than 4 bytes never counts. Otherwise the bytes must begin with "ID3", or with 0xff
// followed by a byte whose top three bits are set, which together form the 11-bit frame sync.
bool isMp3(const std::string& bytes) {
    if (bytes.size() < 4) return false;
    // An MP3 starts with an ID3 tag or a frame sync.
    return bytes.rfind("ID3", 0) == 0 ||
           (static_cast<unsigned char>(bytes[0]) == 0xff && (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0);
}

// The speech tools this process started that are still there (running or unreaped).
QStringList speechToolsLeft() {
    QStringList left;
    const QString self = QString::number(getpid());
    // Every /proc entry is tried; entries that are not processes have no stat file and are skipped
    // when the open fails.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (comm) state ppid ...": the name may hold spaces, so read after its last ')'.
        const QString line = QString::fromUtf8(stat.readAll());
        const auto close = line.lastIndexOf(QLatin1Char(')'));
        // The name is taken between the first '(' and the last ')'.
        const QString name = line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1);
        // After ") " the fields are the state and then the parent pid, so rest[1] is compared with
        // this process's pid. A finished child stays listed until it is reaped, because its stat
        // file remains until then.
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        if (rest.size() > 1 && rest[1] == self && (name == "lame" || name == "espeak-ng" || name == "sleep"))
            left << name + " " + entry;
    }
    return left;
}

}  // namespace

TEST(DevBackend, ChatNeedsATokenIssuedToTheSameDevice) {
    LoopbackBackend backend;
    auto tokenReply = call(HttpRequest::get(backend.url("/token"), {{"X-Device-Id", "dev-a"}}));
    ASSERT_EQ(tokenReply.statusCode, 200);
    // The token comes back in access_token and belongs to dev-a.
    const std::string token = tokenReply.json().value()["access_token"].get<std::string>();

    struct Case {
        const char* name;
        std::string token, device;
        int status;
    };
    // The valid token sent from dev-b is refused, so the token is checked against the device
    // header and not only against the tokens issued.
    for (const auto& c : std::vector<Case>{{"valid", token, "dev-a", 200},
                                           {"no token", "", "dev-a", 401},
                                           {"unknown token", "forged", "dev-a", 401},
                                           {"other device", token, "dev-b", 401}}) {
        SCOPED_TRACE(c.name);
        auto r = call(chat(backend, c.token, c.device, plainChat("What is 2+2?")));
        EXPECT_EQ(r.statusCode, c.status);
        if (c.status == 401) {
            EXPECT_EQ(r.json().value(), (Json{{"detail", "Could not validate credentials"}}));
        }
    }
    // After expiry, even the pair that worked above is refused.
    backend.expireTokens();
    EXPECT_EQ(call(chat(backend, token, "dev-a", plainChat("again"))).statusCode, 401);
    EXPECT_EQ(call(HttpRequest::get(backend.url("/token"))).statusCode, 400);  // no X-Device-Id
}

TEST(DevBackend, ChatAnswersByKindOfRequest) {
    LoopbackBackend backend;
    const std::string token = backend.issueToken("d");
    // A plain question is quoted and marked as coming from the stand-in.
    auto plain = call(chat(backend, token, "d", plainChat("Why is the sky blue?"))).json().value();
    const std::string answer = plain["choices"][0]["message"]["content"].get<std::string>();
    EXPECT_NE(answer.find("\"Why is the sky blue?\""), std::string::npos);
    EXPECT_NE(answer.find("local stand-in"), std::string::npos);

    // A tutor request gets a draft with every field the app reads.
    Json tutor = plainChat("Create a tutor from this idea: \"helping me practise Spanish\"");
    // Asking for json_object makes the reply content a JSON draft in a string, which is parsed a
    // second time here.
    tutor["response_format"] = Json{{"type", "json_object"}};
    auto draftText = call(chat(backend, token, "d", tutor)).json().value()["choices"][0]["message"]["content"].get<std::string>();
    Json draft = Json::parse(draftText);
    EXPECT_NE(draft["name"].get<std::string>().find("Spanish"), std::string::npos);
    EXPECT_TRUE(draft["description"].is_string());
    EXPECT_TRUE(draft["basePrompt"].is_string());
    ASSERT_FALSE(draft["taskList"].empty());
    for (const auto& task : draft["taskList"]) {
        // Every task must carry name, prompt and description as strings.
        for (const char* key : {"name", "prompt", "description"}) EXPECT_TRUE(task[key].is_string()) << key;
    }

    // The shipped template names the idea after its lead-in, without quotes.
    Json unquoted = plainChat("Create a tutor for this idea: a chess coach for beginners");
    unquoted["response_format"] = Json{{"type", "json_object"}};
    Json named = Json::parse(
        call(chat(backend, token, "d", unquoted)).json().value()["choices"][0]["message"]["content"].get<std::string>());
    // Without quotes, the description takes the text after the lead-in's colon, and the name keeps
    // none of the "Create" wording.
    EXPECT_EQ(named["description"], "A tutor for: a chess coach for beginners");
    EXPECT_EQ(named["name"].get<std::string>().find("Create"), std::string::npos);

    // The art-prompt rewrite answers with a picture prompt built from the request.
    Json art{{"model", "m1"},
             {"messages", Json::array({Json{{"role", "developer"},
                                            {"content", "You are a expert to generate art prompt, focusing in previous and current prompt message to create acccurate art prompt."}},
                                       Json{{"role", "user"}, {"content", "Draw: a red fox at dawnHere this previous prompt: \"x\""}}})}};
    // The developer text matches the art-prompt instruction, so the user text is read as a request
    // followed by a previous prompt, and only the request may reach the answer.
    auto artText = call(chat(backend, token, "d", art)).json().value()["choices"][0]["message"]["content"].get<std::string>();
    EXPECT_NE(artText.find("a red fox at dawn"), std::string::npos);
    EXPECT_EQ(artText.find("previous prompt"), std::string::npos);
}

TEST(DevBackend, ThePicturePromptIsMadeOfThePersonsWordsNotTheRewriteInstruction) {
    const std::string shipped =
        "Rewrite the following request as one detailed image-generation prompt. Answer with the prompt only: prompt_user";
    // Builds the user text as lead-in, request, previousPromptMarker, then the previous prompt in
    // double quotes.
    auto message = [](const std::string& leadIn, const std::string& request, const std::string& previous) {
        return leadIn + request + ChatResponder::previousPromptMarker + "\"" + previous + "\"";
    };
    // The lead-in is everything before the prompt_user placeholder.
    const std::string shippedLeadIn = shipped.substr(0, shipped.find("prompt_user"));
    struct Case {
        const char* name;
        std::string text;
        std::string knownTemplate;
        std::string subject;
    };
    // With the shipped template the lead-in is cut away, and "now a green one: shiny" is kept
    // whole, colon included. Commands lose their framing: "Draw a red apple" gives "a red apple"
    // and "Please draw me a picture of a fox" gives "a fox". Text without the marker is still
    // read, and an empty request falls back to "a quiet landscape".
    const Case cases[] = {
        {"shipped template, first request", message(shippedLeadIn, "Draw a red apple", "Draw a red apple"), shipped, "a red apple"},
        {"shipped template, later request", message(shippedLeadIn, "now a green one: shiny", "A vivid painting of an apple"), shipped,
         "now a green one: shiny"},
        {"unknown template, first request", message("Rewrite as art: ", "a castle at night", "a castle at night"), "", "a castle at night"},
        {"unknown template, later request", message("Rewrite as art: ", "now a dog", "art: a cat"), "", "now a dog"},
        {"a command with what it makes", message(shippedLeadIn, "Please draw me a picture of a fox", "x"), shipped, "a fox"},
        {"no marker at all", shippedLeadIn + "Paint the sea.", shipped, "the sea"},
        {"only the instruction", message(shippedLeadIn, "", ""), shipped, "a quiet landscape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prompt = ChatResponder::artPrompt(c.text, c.knownTemplate);
        EXPECT_EQ(prompt, "A vivid, detailed digital painting of " + c.subject + ", soft light, rich colours, high detail");
        // The rewrite instruction's own words must never leak into the picture prompt.
        EXPECT_EQ(prompt.find("Rewrite"), std::string::npos);
        EXPECT_EQ(prompt.find("prompt only"), std::string::npos);
    }

    // Served: the backend answers with the template its own configuration gives the app.
    LoopbackBackend backend;
    // The magic_prompt entry holds a JSON string whose prompt is the shipped template. The backend
    // matches the request against it, so "a tram: at dawn" keeps its colon in the reply.
    backend.publishConfig(Json{{"magic_prompt", Json{{"prompt", shipped}}.dump()}});
    const std::string token = backend.issueToken("d");
    Json art{{"model", "m1"},
             {"messages", Json::array({Json{{"role", "developer"}, {"content", std::string(ChatResponder::artPromptInstruction) + "."}},
                                       Json{{"role", "user"}, {"content", message(shippedLeadIn, "a tram: at dawn", "earlier")}}})}};
    auto reply = call(chat(backend, token, "d", art)).json().value()["choices"][0]["message"]["content"].get<std::string>();
    EXPECT_EQ(reply, "A vivid, detailed digital painting of a tram: at dawn, soft light, rich colours, high detail");
}

TEST(DevBackend, ChatRefusesMalformedBodies) {
    LoopbackBackend backend;
    const std::string token = backend.issueToken("d");
    // Refused in turn: a non-object, no messages, an empty message list, a text part with no text,
    // an image part with a file URL, and text that is not JSON. Each must give 422 with a string
    // detail.
    for (const std::string& body : {std::string("[]"), std::string(R"({"model":"m"})"), std::string(R"({"model":"m","messages":[]})"),
                                   std::string(R"({"model":"m","messages":[{"role":"user","content":[{"type":"text"}]}]})"),
                                   std::string(R"({"model":"m","messages":[{"role":"user","content":[{"type":"image_url","image_url":{"url":"file:///x"}}]}]})"),
                                   std::string("not json")}) {
        SCOPED_TRACE(body);
        auto r = call(HttpRequest::post(backend.url("/chat"),
                                        {{"X-Device-Id", "d"}, {"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
                                        body));
        EXPECT_EQ(r.statusCode, 422);
        EXPECT_TRUE(r.json().value()["detail"].is_string());
    }
    auto wrongType = chat(backend, token, "d", plainChat("x"));
    // The body is still valid, so swapping the content type alone yields 415 rather than 422.
    wrongType.headers[1].second = "text/plain";
    EXPECT_EQ(call(wrongType).statusCode, 415);
}

TEST(DevBackend, SpeechIsMp3AndNeedsAKey) {
    LoopbackBackend backend;
    const Json body{{"model", "tts-1"}, {"input", "Hello"}, {"voice", "nova"}};
    // No Authorization header gives 401. Any bearer key, here "k", is accepted.
    EXPECT_EQ(call(HttpRequest::post(backend.url("/tts"), {{"Content-Type", "application/json"}}, body.dump())).statusCode, 401);
    auto r = call(HttpRequest::post(backend.url("/tts"), {{"Content-Type", "application/json"}, {"Authorization", "Bearer k"}}, body.dump()));
    ASSERT_EQ(r.statusCode, 200);
    EXPECT_TRUE(isMp3(r.body));
    const std::string silent = SpeechMaker::silentFrames(2);
    // Two silent frames come to 834 bytes, and the byte halfway in, at 417, must be 0xff.
    EXPECT_EQ(silent.size(), 834u);
    EXPECT_EQ(static_cast<unsigned char>(silent[417]), 0xff);
}

// The encoder takes its input only as fast as its output is read: a long text must not leave the
// request waiting on a full pipe. Every voice is asked at once for each length.
TEST(DevBackend, LongTextsAreSpokenInEveryVoiceAndLeaveNoToolBehind) {
    // Real speech needs all three tools; without them the test is skipped rather than failed.
    if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    LoopbackBackend backend;
    const std::string sentence = "The harbour lights came on one by one as the boats came home. ";
    std::size_t shortestSpeech = 0;
    for (const std::size_t length : {100u, 300u, 2000u, 4000u}) {
        std::string text;
        while (text.size() < length) text += sentence;
        // The sentence is repeated and then cut, so each text has exactly the requested length.
        text.resize(length);
        std::map<std::string, std::optional<Result<HttpResponse>>> answers;
        for (const char* voice : {"alloy", "echo", "nova", "onyx"}) {
            const Json body{{"model", "tts-1"}, {"input", text}, {"voice", voice}};
            HttpRequest request = HttpRequest::post(backend.url("/tts"), {{"Content-Type", "application/json"}, {"Authorization", "Bearer k"}},
                                                    body.dump());
            // All four requests go out before any wait, so they run at once; each callback stores
            // its result under its voice.
            HttpClient::shared().send(std::move(request), [&answers, voice](Result<HttpResponse> r) { answers[voice] = std::move(r); });
        }
        // Done when all four callbacks have stored an entry, within a 60000 limit.
        waitUntil([&] { return answers.size() == 4; }, 60000);
        for (const char* voice : {"alloy", "echo", "nova", "onyx"}) {
            SCOPED_TRACE(std::to_string(length) + " characters in " + voice);
            const auto& answer = answers[voice];
            ASSERT_TRUE(answer.has_value()) << "no answer";
            ASSERT_TRUE(answer->ok()) << answer->error().message;
            EXPECT_EQ(answer->value().statusCode, 200);
            EXPECT_TRUE(isMp3(answer->value().body));
            // Speech, not the short tone or the silence used when a tool fails.
            if (length == 100) shortestSpeech = std::max(shortestSpeech, answer->value().body.size());
            if (length > 100) EXPECT_GT(answer->value().body.size(), 2 * shortestSpeech);
        }
        // After each round, no tool process may still be running or unreaped.
        EXPECT_EQ(speechToolsLeft(), QStringList());
    }
}

// The tools start with no signal blocked or ignored, whatever the calling thread has, so that a
// plain kill ends them and a closed pipe stops them.
TEST(SpeechMaker, ToolsStartWithDefaultSignalsAndEndAtTheirTimeLimit) {
    // TERM, INT and HUP are blocked only around run() and the old mask is restored straight after.
    // The child cat prints its own status, which shows the mask and ignore set it started with.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const auto status = SpeechMaker::run({"cat", "/proc/self/status"}, "");
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(status.has_value());
    const QString text = QString::fromStdString(*status);
    auto signalMask = [&](const char* field) -> quint64 {
        const auto match = QRegularExpression(QStringLiteral("^%1:\\s*([0-9a-f]+)$").arg(QLatin1String(field)),
                                              QRegularExpression::MultilineOption)
                               .match(text);
        // A missing field yields all ones, so the checks below fail instead of passing by
        // accident.
        return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : ~0ull;
    };
    // Signal n sits at bit n - 1; for example, SIGTERM (15) is bit 14.
    auto bit = [](int number) { return 1ull << (number - 1); };
    EXPECT_EQ(signalMask("SigBlk"), 0ull);
    // SIGPIPE must not be ignored either, so a closed pipe stops the tool.
    EXPECT_EQ(signalMask("SigIgn") & (bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP) | bit(SIGPIPE)), 0ull);

    // A megabyte through cat: its output has to be read while its input is still being written.
    std::string megabyte(1 << 20, 'x');
    // Every 997th byte gets a letter, so a lost or shifted chunk shows up in the comparison.
    for (std::size_t i = 0; i < megabyte.size(); i += 997) megabyte[i] = char('a' + i % 26);
    EXPECT_EQ(SpeechMaker::run({"cat"}, megabyte), megabyte);

    // A 200 ms limit against sleep 30, a tool that cannot start, and a non-zero exit all give
    // nullopt.
    EXPECT_EQ(SpeechMaker::run({"sleep", "30"}, "", std::chrono::milliseconds(200)), std::nullopt);
    EXPECT_EQ(SpeechMaker::run({"no-such-speech-tool"}, "text"), std::nullopt);
    EXPECT_EQ(SpeechMaker::run({"false"}, "text"), std::nullopt);
    // This also requires the timed-out sleep to have been killed and reaped.
    EXPECT_EQ(speechToolsLeft(), QStringList());
}

TEST(DevBackend, ImageJobRunsToAPictureOrFailsOnRequest) {
    LoopbackBackend backend;
    const std::vector<std::pair<std::string, std::string>> auth = {{"Authorization", "Bearer r8"}};
    auto created = call(HttpRequest::post(backend.url("/flux"), {{"Content-Type", "application/json"}, auth[0]},
                                          R"({"input":{"prompt":"a lighthouse","go_fast":true}})"));
    // A new job answers 201 in the starting state.
    ASSERT_EQ(created.statusCode, 201);
    Json job = created.json().value();
    EXPECT_EQ(job["status"], "starting");
    const std::string poll = job["urls"]["get"].get<std::string>();
    // The poll URL points back at this server.
    EXPECT_EQ(poll.rfind(backend.baseUrl(), 0), 0u);

    // Each poll moves the job on by one state: the first reads processing and the second
    // succeeded.
    EXPECT_EQ(call(HttpRequest::get(poll, auth)).json().value()["status"], "processing");
    Json done = call(HttpRequest::get(poll, auth)).json().value();
    ASSERT_EQ(done["status"], "succeeded");
    // The output picture is fetched without the Authorization header.
    auto png = call(HttpRequest::get(done["output"][0].get<std::string>()));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromStdString(png.body), "PNG"));
    EXPECT_EQ(picture.size(), QSize(256, 256));

    backend.setJobsFail(true);
    // After setJobsFail, the same job reports failed on its next poll.
    EXPECT_EQ(call(HttpRequest::get(poll, auth)).json().value()["status"], "failed");
    EXPECT_EQ(call(HttpRequest::get(backend.url("/jobs/nope"), auth)).statusCode, 404);
}

TEST(DevBackend, ConfigWatchWaitsForANewVersion) {
    LoopbackBackend backend;
    Json doc = call(HttpRequest::get(backend.url("/config"))).json().value();
    const auto version = doc["version"].get<std::int64_t>();
    // The endpoints point at this server.
    Json endpoints = Json::parse(doc["entries"]["api_endpoint"].get<std::string>());
    EXPECT_EQ(endpoints["chat"], backend.url("/chat"));
    Json keys = Json::parse(doc["entries"]["api_keys"].get<std::string>());
    EXPECT_EQ(keys["openai"], "local-stand-in");

    const std::string watch = backend.url("/config?watch=" + std::to_string(version));
    // A watch at the current version with nothing newer answers 304.
    EXPECT_EQ(call(HttpRequest::get(watch)).statusCode, 304);

    std::optional<Result<HttpResponse>> pending;
    HttpClient::shared().send(HttpRequest::get(watch), [&](Result<HttpResponse> r) { pending = std::move(r); });
    // Three recorded requests (the config fetch, the first watch and this one) mean this watch has
    // reached the server, so the publish below happens while it waits.
    waitUntil([&] { return backend.requests().size() == 3; }, 2000);
    backend.publishConfig(Json{{"greeting", "hello"}});
    ASSERT_TRUE(waitUntil([&] { return pending.has_value(); }, 3000));
    ASSERT_TRUE(pending->ok());
    Json updated = pending->value().json().value();
    // Publishing raises the version by one and answers the waiting watch with the new entries.
    EXPECT_EQ(updated["version"], version + 1);
    EXPECT_EQ(updated["entries"]["greeting"], "hello");
    // The last recorded request is the watch, with its query kept as sent.
    EXPECT_EQ(backend.requests().back().query, "watch=" + std::to_string(version));
}

TEST(DevBackend, AFaultAppliesTheGivenNumberOfTimes) {
    LoopbackBackend backend;
    // The final field is 1, so the 503 is served once and the next call gets the normal 200.
    backend.setFault("/token", RouteFault{503, R"({"detail":"busy"})", 0, false, 1});
    EXPECT_EQ(call(HttpRequest::get(backend.url("/token"), {{"X-Device-Id", "d"}})).statusCode, 503);
    EXPECT_EQ(call(HttpRequest::get(backend.url("/token"), {{"X-Device-Id", "d"}})).statusCode, 200);
    ASSERT_EQ(backend.requests("/token").size(), 2u);
    // Both calls are recorded, the faulted one too, and the lowercase header name finds the
    // X-Device-Id that was sent.
    EXPECT_EQ(backend.requests("/token")[0].header("x-device-id"), "d");
}

TEST(DevBackend, ModelVersionsWithoutPicturesAreServedPicturesOfItsOwn) {
    LoopbackBackend backend;
    const Json versions = Json::array({
        Json{{"id", "oxu-swift"}, {"avatar", ""}, {"model", Json{{"id", "swift-1"}, {"thumb", ""}}}},
        Json{{"id", "kept"}, {"avatar", "https://example.org/kept.png"}, {"model", Json{{"id", "k-1"}, {"thumb", "https://example.org/k.png"}}}},
        Json{{"id", "not routable"}, {"avatar", ""}, {"model", Json{{"id", "../x"}, {"thumb", ""}}}},
    });
    backend.publishConfig(Json{{"model_configs", Json{{"name", "oxu"}, {"versions", versions}}.dump()}});
    Json doc = call(HttpRequest::get(backend.url("/config"))).json().value();
    // Empty avatar and thumb fields are replaced with /models/<id>.png on this server, given URLs
    // are kept, and ids containing a space or a path step stay empty.
    Json served = Json::parse(doc["entries"]["model_configs"].get<std::string>())["versions"];
    EXPECT_EQ(served[0]["avatar"], backend.url("/models/oxu-swift.png"));
    EXPECT_EQ(served[0]["model"]["thumb"], backend.url("/models/swift-1.png"));
    EXPECT_EQ(served[1]["avatar"], "https://example.org/kept.png");
    EXPECT_EQ(served[1]["model"]["thumb"], "https://example.org/k.png");
    EXPECT_EQ(served[2]["avatar"], "");
    EXPECT_EQ(served[2]["model"]["thumb"], "");

    auto first = call(HttpRequest::get(served[0]["avatar"].get<std::string>()));
    ASSERT_EQ(first.statusCode, 200);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromStdString(first.body), "PNG"));
    // Generated pictures are 240 by 240 PNGs.
    EXPECT_EQ(picture.size(), QSize(240, 240));
    // A name always draws the same picture (these two names draw two).
    EXPECT_EQ(call(HttpRequest::get(served[0]["avatar"].get<std::string>())).body, first.body);
    EXPECT_NE(call(HttpRequest::get(served[0]["model"]["thumb"].get<std::string>())).body, first.body);
}
