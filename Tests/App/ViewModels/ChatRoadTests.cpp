/*
 * Tests the chat view model's path from a sent message to a stored answer over a ViewModelFixture.
 * Each test makes a chat with newChat, opens a flow on a fixture Screen with flowFor, and drives
 * it with send or openTaskConversation. It then pumps events or advances the fixture's clock until
 * answers or errors show. Checks look at three things: the messages stored for the chat, the JSON
 * body the backend recorded for /chat, and the Screen's counters and analytics events. Looped
 * cases share one fixture, so some clear requests, faults or events, or restore
 * currentModelVersion, before the next case runs.
 */
#include "ViewModelFixture.h"

#include <QBuffer>
#include <QImage>

namespace {

// Gives a null Json when the body is not an object, so a comparison against it fails instead of
// indexing into something that is not an object.
Json messagesOf(const Json& body) { return body.is_object() ? body["messages"] : Json(); }

// Counts the events with this name whose params carry "value" equal to value. A missing "value"
// reads as "", so it matches only when value is "". For example, api_success{value:chat} and
// api_error{value:chat} give 1 for ("api_success", "chat").
int count(const std::vector<AnalyticsEvent>& events, const std::string& name, const std::string& value) {
    int n = 0;
    // The bool adds 0 or 1, and params is tested first so value() is never called on absent
    // params.
    for (const auto& e : events) n += e.name == name && e.params && e.params->value("value", "") == value;
    return n;
}

}  // namespace

using ChatRoad = ViewModelFixture;

TEST_F(ChatRoad, PlainTextIsStoredSentWithItsSystemPromptAndAnsweredAfterTheDelay) {
    const std::string id = newChat("T1");
    ViewModelFixture::Screen screen;
    auto flow = flowFor(id, screen);
    flow->send("Hello there");
    // The answer came back and its store waits the model version's delay of 3 s.
    ASSERT_TRUE(pump([&] { return time.scheduler->hasWorkDueAt(time.scheduler->now() + 3); }, 0));

    // The user's message went out last, after the developer message with both prompt parts.
    ASSERT_EQ(messages(id).size(), 1u);
    EXPECT_EQ(messages(id)[0]->role, "user");
    EXPECT_EQ(messages(id)[0]->content, "Hello there");
    EXPECT_FALSE(messages(id)[0]->image.has_value());
    // lastBody returns the most recent recorded /chat body, which here is the only request sent.
    const Json body = lastBody("/chat");
    EXPECT_EQ(body["model"], "model-one");
    // The developer content is the version's prompt part, a space, then the tutor's base prompt.
    // For v1 and tutor T1 that is "SYS1" + " " + "Tutor base".
    EXPECT_EQ(messagesOf(body), (Json::array({Json{{"role", "developer"}, {"content", "SYS1 Tutor base"}},
                                              Json{{"role", "user"}, {"content", "Hello there"}}})));
    // The screen stays busy while the stored answer waits out the delay.
    EXPECT_TRUE(screen.processing);

    // The answer waits for the model version's delay of 3 s.
    time.advance(2.9);
    // At 2.9 s, still short of the 3 s delay, only the user's message is stored.
    EXPECT_EQ(messages(id).size(), 1u);
    // Another 0.2 s brings the total to 3.1 s, past the delay, so the scheduled store runs.
    time.advance(0.2);
    ASSERT_EQ(messages(id).size(), 2u);
    EXPECT_EQ(messages(id)[1]->role, "assistant");
    EXPECT_NE(messages(id)[1]->content.find("Hello there"), std::string::npos);
    ASSERT_EQ(screen.answers.size(), 1u);
    // The screen receives the same message that was stored, not a separate copy built from the
    // reply.
    EXPECT_EQ(screen.answers[0], *messages(id)[1]);
    EXPECT_FALSE(screen.processing);
    EXPECT_EQ(screen.errors, 0);
    EXPECT_EQ(count(events.events(), "api_success", "chat"), 1);
}

TEST_F(ChatRoad, SystemPromptAndModelFollowTheChatsVersionTutorOrSuggestedConversation) {
    struct Case {
        std::string tutorID, versionID, model, prompt;
    };
    // Cases: the chat's version v2 picks model-two and the SYS2 part; C1 takes its prompt from a
    // suggested conversation; a missing tutor leaves "SYS1 " with the separator kept; a retired
    // version falls back to the current model and drops the first part.
    for (const auto& c : {Case{"T1", "v2", "model-two", "SYS2 Tutor base"}, Case{"C1", "v1", "model-one", "SYS1 Suggested system"},
                          Case{"gone", "v1", "model-one", "SYS1 "}, Case{"T1", "retired", "model-one", " Tutor base"}}) {
        SCOPED_TRACE(c.tutorID + "/" + c.versionID);
        std::string id = newChat(c.tutorID, std::nullopt, c.versionID);
        // The chat is made on v1, then its modelID is rewritten to an id outside the catalogue and
        // the whole chat list is saved again.
        if (c.versionID == "retired") {
            // A chat whose version left the catalogue: the current version's model, no first part,
            // and the answer is stored without waiting.
            auto list = manager->chatListPublisher.value();
            ChatModel changed = *chat->findChat(id);
            changed.modelID = "retired";
            ChatListModel next = *list;
            // Only the matching entry is replaced, so the other chats in the list are saved
            // unchanged.
            for (auto& p : next.chatList) {
                if (p->id == id) p = makeChat(changed);
            }
            auto snapshot = makeChatList(next);
            // If the write failed, the later reads would still see v1 and the retired case would
            // test nothing.
            ASSERT_TRUE(writeChatStore([&](auto& t) { return manager->saveChatList(t, snapshot); }));
        }
        EXPECT_EQ(chat->modelId(id), c.model);
        EXPECT_EQ(chat->systemPrompt(id), c.prompt);
        if (c.versionID == "retired") {
            std::optional<Result<MessageModel>> saved;
            chat->saveAssistantAnswer(id, "at once", [&](Result<MessageModel> r) { saved = r; });
            // This is checked right after the call, with no pump, so the completion must already
            // have run, meaning there was no delay.
            ASSERT_TRUE(saved.has_value());
            EXPECT_TRUE(saved->ok());
        }
    }
}

TEST_F(ChatRoad, HistoryLimitCutsWhatIsSent) {
    struct Case {
        std::optional<std::int64_t> limit;  // none: no current model version
        std::vector<std::string> sent;      // after the developer message; none: nothing is sent
    };
    // The current message is always sent; without a model version nothing is.
    for (const auto& c : {Case{2, {"second", "third"}}, Case{10, {"first", "second", "third"}}, Case{0, {"third"}}, Case{std::nullopt, {}}}) {
        SCOPED_TRACE(c.limit ? std::to_string(*c.limit) : "no current version");
        const std::string id = newChat();
        ASSERT_TRUE(manager->addMessage(id, MessageModel("m1", "user", "first", std::nullopt)));
        ASSERT_TRUE(manager->addMessage(id, MessageModel("m2", "assistant", "second", std::nullopt)));
        if (c.limit) {
            // Edits a copy of the current version and assigns it back, so only history_limit
            // changes.
            auto v = *currentModelVersion;
            v.history_limit = *c.limit;
            currentModelVersion = v;
        } else {
            currentModelVersion.reset();
        }
        ViewModelFixture::Screen screen;
        auto flow = flowFor(id, screen);
        // Counting before the send lets each case see only its own requests, even though the
        // backend is not cleared.
        const std::size_t before = backend.requests("/chat").size();
        flow->send("third");
        ASSERT_TRUE(pump([&] { return !screen.answers.empty() || screen.errors; }));
        // Without a current version, no /chat request goes out and the screen gets an error. The
        // catalogue's first version is put back for whatever follows.
        if (c.sent.empty()) {
            EXPECT_EQ(backend.requests("/chat").size(), before);
            EXPECT_TRUE(screen.errors);
            currentModelVersion = config->modelConfigPublisher.value().versions.front();
            continue;
        }
        const Json sent = messagesOf(lastBody("/chat"));
        // The extra element is the developer message that comes before the history.
        ASSERT_EQ(sent.size(), c.sent.size() + 1);
        EXPECT_EQ(sent[0]["role"], "developer");
        for (std::size_t i = 0; i < c.sent.size(); ++i) EXPECT_EQ(sent[i + 1]["content"], c.sent[i]);
        EXPECT_EQ(lastBody("/chat")["model"], "model-one");  // the chat's own version still names the model
        // Restores the catalogue's first version so the next case starts from the unedited limit.
        currentModelVersion = config->modelConfigPublisher.value().versions.front();
    }
}

TEST_F(ChatRoad, TaskChatsGetTheirGreetingAndFrameTheLastMessage) {
    struct Case {
        std::optional<std::string> taskID;
        std::optional<std::string> greeting;  // none: no greeting is asked for
        std::string framed;
    };
    // With task K1 the greeting names the task, and the message is framed as the task prompt, a
    // space, then the text in triple quotes. A deleted task gets a generic greeting and no
    // framing. An empty or absent taskID gets neither.
    for (const auto& c : {Case{"K1", "Greet me for Fix grammar.", "Fix grammar. \"\"\"i has a cat\"\"\""},
                          Case{"deleted", "Greet me for task.", "i has a cat"},
                          Case{"", std::nullopt, "i has a cat"},  // migrated chats carry ""
                          Case{std::nullopt, std::nullopt, "i has a cat"}}) {
        SCOPED_TRACE(c.taskID.value_or("<none>"));
        backend.clearRequests();
        const std::string id = newChat("T1", c.taskID);
        ViewModelFixture::Screen screen;
        auto flow = flowFor(id, screen);
        EXPECT_EQ(flow->needsGreeting(), c.greeting.has_value());
        flow->openTaskConversation();
        if (c.greeting) {
            ASSERT_TRUE(pump([&] { return !screen.answers.empty() || screen.errors; }));
            EXPECT_EQ(messagesOf(lastBody("/chat")),
                      (Json::array({Json{{"role", "developer"}, {"content", "SYS1 Tutor base"}},
                                    Json{{"role", "assistant"}, {"content", *c.greeting}}})));
            // The greeting request asks for no JSON response format.
            EXPECT_FALSE(lastBody("/chat").contains("response_format"));
            ASSERT_EQ(messages(id).size(), 1u);
            EXPECT_EQ(messages(id)[0]->role, "assistant");
            EXPECT_EQ(home->tutorIdForTask(*c.taskID), "T1");  // the task's use was recorded
        } else {
            // Pumps with a condition that never holds, so any stray greeting request has time to
            // reach the backend before the check.
            pump([] { return false; }, 0.25, 200);
            EXPECT_TRUE(backend.requests("/chat").empty());
        }
        // Counts the greeting's answer first, so the wait below looks only for the reply to this
        // send.
        const std::size_t before = screen.answers.size();
        flow->send("i has a cat");
        ASSERT_TRUE(pump([&] { return screen.answers.size() > before || screen.errors; }));
        EXPECT_EQ(messagesOf(lastBody("/chat")).back()["content"], c.framed);
        EXPECT_EQ(messages(id).back()->role, "assistant");
    }
}

TEST_F(ChatRoad, APhotoIsScaledStoredAndSentWithTheLastMessageOnly) {
    const std::string id = newChat();
    // A migrated message with an empty picture is no picture.
    ASSERT_TRUE(manager->addMessage(id, MessageModel("old", "user", "old text", std::string())));
    // A stored empty picture string goes out as plain text content, not as a text-and-image array.
    EXPECT_EQ(messagesOf(Json::parse(APIClient::chatRequest(id).toJson().dump())).back()["content"], "old text");
    EXPECT_FALSE(ChatViewModel::imageSource(*messages(id).back()).has_value());

    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ViewModelFixture::Screen screen;
    auto flow = flowFor(id, screen);
    flow->send("What is this?", photo);
    ASSERT_TRUE(pump([&] { return !screen.answers.empty() || screen.errors; }));

    ASSERT_EQ(messages(id).size(), 3u);
    const MessageModel& stored = *messages(id)[1];
    ASSERT_TRUE(stored.image.has_value());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(*stored.image.text())), "PNG"));
    // 200×100 is scaled to 64×32, which keeps its 2:1 shape. The stored PNG is base64 text that
    // decodes to that size.
    EXPECT_EQ(decoded.size(), QSize(64, 32));
    const Json sent = messagesOf(lastBody("/chat"));
    // sent[0] is the developer message. The earlier message stays plain text, because only the
    // last message carries its picture.
    EXPECT_EQ(sent[1]["content"], "old text");
    EXPECT_EQ(sent.back()["content"],
              (Json::array({Json{{"type", "text"}, {"text", "What is this?"}},
                            Json{{"type", "image_url"}, {"image_url", Json{{"url", "data:image/png;base64," + *stored.image.text()}}}}})));
    EXPECT_EQ(ChatViewModel::imageSource(stored), stored.image.text());
}

TEST_F(ChatRoad, APhotoThatCannotBePreparedStopsTheSend) {
    const std::string id = newChat();
    ViewModelFixture::Screen screen;
    auto flow = flowFor(id, screen);
    // A null QImage cannot be encoded, so the send stops before anything is stored or requested.
    flow->send("What is this?", QImage());
    ASSERT_TRUE(pump([&] { return screen.errors > 0; }));
    // Waits a little longer so a late store or request would show up in the checks below.
    pump([] { return false; }, 0.25, 200);
    EXPECT_TRUE(messages(id).empty());
    EXPECT_TRUE(backend.requests("/chat").empty());
    EXPECT_FALSE(screen.processing);
    ASSERT_TRUE(lastAPIError.has_value());
    EXPECT_EQ(lastAPIError->message, "The photo could not be prepared for sending.");
}

TEST_F(ChatRoad, RefusedTokenIsRenewedOnceAndTheRequestSentAgain) {
    // Each case clears requests, faults and events, so the counts below belong to that case alone.
    for (bool refusedTwice : {false, true}) {
        SCOPED_TRACE(refusedTwice ? "refused twice" : "refused once");
        backend.clearRequests();
        backend.clearFaults();
        events.clear();
        const std::string id = newChat();
        // The stored token still looks fresh, but the server no longer knows it.
        backend.expireTokens();
        // The fault makes the resent request fail with 401 too, so the one renewal does not help.
        if (refusedTwice) backend.setFault("/chat", RouteFault{401, R"({"detail":"Could not validate credentials"})"});
        ViewModelFixture::Screen screen;
        auto flow = flowFor(id, screen);
        flow->send("Hello");
        ASSERT_TRUE(pump([&] { return !screen.answers.empty() || screen.errors; }));

        // One renewal and two /chat calls in both cases: a second refusal does not trigger another
        // renewal.
        EXPECT_EQ(backend.requests("/token").size(), 1u);
        EXPECT_EQ(backend.requests("/chat").size(), 2u);
        EXPECT_EQ(count(events.events(), "api_request", "get_token"), 1);
        // The user's message is stored once; the resend repeats the stored conversation.
        EXPECT_EQ(messagesOf(lastBody("/chat")).size(), 2u);
        if (refusedTwice) {
            EXPECT_EQ(screen.errors, 1);
            ASSERT_TRUE(lastAPIError.has_value());
            EXPECT_EQ(lastAPIError->message, "Could not validate credentials");
            // The status code is kept as text.
            EXPECT_EQ(lastAPIError->statusCode, "401");
            EXPECT_EQ(messages(id).size(), 1u);
            EXPECT_EQ(count(events.events(), "api_error", "chat"), 1);
        } else {
            EXPECT_EQ(screen.errors, 0);
            EXPECT_EQ(messages(id).size(), 2u);
            // The resend carries the renewed token that was stored after /token answered.
            EXPECT_EQ(backend.requests("/chat").back().header("Authorization"),
                      "Bearer " + UserDefaultService::shared().authenConfig().token);
        }
    }
}

TEST_F(ChatRoad, ARefusedTokenIsRenewedAndTheAnswerStoredAfterTheScreenHasGone) {
    for (bool greeting : {false, true}) {
        SCOPED_TRACE(greeting ? "a task's greeting" : "a message");
        backend.clearRequests();
        const std::string id = greeting ? newChat("T1", "K1") : newChat();
        backend.expireTokens();
        // Holding /chat keeps the first request unanswered, so the flow can be destroyed while it
        // is still in flight.
        backend.holdRoute("/chat");
        ViewModelFixture::Screen screen;
        auto flow = flowFor(id, screen);
        if (greeting) flow->openTaskConversation();
        else flow->send("Hello");
        // Waits until the first request has reached the held route before the screen goes.
        ASSERT_TRUE(pump([&] { return backend.requests("/chat").size() == 1; }));
        // The screen and its flow go while the refusal is on its way.
        flow.reset();
        backend.releaseRoute("/chat");

        ASSERT_TRUE(pump([&] { return !messages(id).empty() && messages(id).back()->role == "assistant"; }));
        EXPECT_EQ(backend.requests("/token").size(), 1u);
        EXPECT_EQ(backend.requests("/chat").size(), 2u);
        // The greeting case stores only the assistant's greeting. The message case stores the
        // user's message and the answer.
        EXPECT_EQ(messages(id).size(), greeting ? 1u : 2u);
        EXPECT_TRUE(screen.answers.empty()) << "nothing is shown on a screen that has gone";
    }
}

TEST_F(ChatRoad, RepliesThatAreNotAnswersCompleteWithTheirError) {
    struct Case {
        RouteFault fault;
        int code;
        std::string message;
    };
    const Error fallback = chat->defaultError;
    // Fallback cases: a 200 with no choices, a non-text detail on a 500, and a body that is only a
    // JSON string. Only a text detail, as with the 429, carries through its own status and
    // message.
    for (const auto& c : {Case{{200, R"({"choices":[]})"}, fallback.code, fallback.message},
                          Case{{500, R"({"detail":5})"}, fallback.code, fallback.message},
                          Case{{429, R"({"detail":"Slow down"})"}, 429, "Slow down"},
                          Case{{200, R"("just text")"}, fallback.code, fallback.message}}) {
        SCOPED_TRACE(c.fault.body);
        backend.setFault("/chat", c.fault);
        const std::string id = newChat();
        ViewModelFixture::Screen screen;
        auto flow = flowFor(id, screen);
        flow->send("Hello");
        ASSERT_TRUE(pump([&] { return screen.errors > 0; }));
        ASSERT_TRUE(lastAPIError.has_value());
        EXPECT_EQ(lastAPIError->message, c.message);
        EXPECT_EQ(lastAPIError->statusCode, std::to_string(c.code));
        // Each failure still leaves the user's message stored, with no assistant message after it.
        EXPECT_EQ(messages(id).size(), 1u);
    }
}

TEST_F(ChatRoad, AnAnswerForAnUnreadableHistoryCompletesWithTheDefaultError) {
    const std::string id = newChat();
    const QByteArray home = qgetenv("OXU_HOME");
    QTemporaryDir elsewhere;
    // Points the store at an empty folder, so the history file has no list record for this chat.
    qputenv("OXU_HOME", elsewhere.path().toLocal8Bit());  // a history file without the list record
    std::optional<Result<MessageModel>> saved;
    chat->saveAssistantAnswer(id, "answer", [&](Result<MessageModel> r) { saved = r; });
    // OXU_HOME is restored before any ASSERT can return early, because that would leave the rest
    // of the fixture on the temporary folder.
    qputenv("OXU_HOME", home);
    ASSERT_TRUE(saved.has_value());
    ASSERT_FALSE(saved->ok());
    EXPECT_EQ(saved->error(), chat->defaultError);
    // The answer went nowhere: the chat's real history under the restored home is still empty.
    EXPECT_TRUE(messages(id).empty());
}
