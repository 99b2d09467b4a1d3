/*
 * Tests the home view model. It drafts tutors through /chat against backend faults, makes ids from
 * clock seconds, and picks recent chats and recent or most-used tasks from usage history. It also
 * saves tutors and task edits, and reads replies aloud with a cached clip. State is set by feeding
 * the fixture's config and manager publishers directly through accept, and outcomes arrive through
 * completions that are pumped until they fire.
 */
#include "ViewModelFixture.h"

namespace {

// Wraps content as a completion with a single assistant choice, so a fault can return a
// well-formed reply carrying any content.
std::string completionWith(const std::string& content) {
    return Json{{"choices", Json::array({Json{{"message", Json{{"role", "assistant"}, {"content", content}}}}})}}.dump();
}

std::vector<std::string> idsOf(const std::vector<TaskModel>& tasks) {
    std::vector<std::string> ids;
    for (const auto& t : tasks) ids.push_back(t.id);
    return ids;
}

}  // namespace

using HomeRoad = ViewModelFixture;

TEST_F(HomeRoad, TutorDraftsBecomeUnsavedTutorsOrErrors) {
    struct Case {
        std::string name;
        std::optional<RouteFault> fault;  // none: the backend drafts a tutor from the idea
        std::optional<std::size_t> tasks; // none: the call fails
        int code = 0;
        std::string message;
    };
    const Error fallback = home->defaultError;
    // Only a text detail passes its status and message through. A list detail, missing choices,
    // content that is not JSON, or a missing taskList all give the default error, while an empty
    // taskList is a valid draft.
    const std::vector<Case> cases{
        {"backend draft", std::nullopt, 2u, 0, ""},
        {"draft without tasks",
         RouteFault{200, completionWith(R"({"name":"N","description":"D","basePrompt":"B","taskList":[]})")}, 0u, 0, ""},
        {"draft without taskList", RouteFault{200, completionWith(R"({"name":"N","description":"D","basePrompt":"B"})")},
         std::nullopt, fallback.code, fallback.message},
        {"content that is not JSON", RouteFault{200, completionWith("Sure! Here is a tutor.")}, std::nullopt, fallback.code,
         fallback.message},
        {"no choices", RouteFault{200, R"({"choices":[]})"}, std::nullopt, fallback.code, fallback.message},
        {"detail that is a list", RouteFault{422, R"({"detail":[{"msg":"bad"}]})"}, std::nullopt, fallback.code, fallback.message},
        {"refused with detail", RouteFault{500, R"({"detail":"Could not validate credentials"})"}, std::nullopt, 500,
         "Could not validate credentials"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared each time, so the first case reaches the backend's own drafting
        // reply.
        backend.clearFaults();
        if (c.fault) backend.setFault("/chat", *c.fault);
        std::optional<Result<TutorModel>> outcome;
        home->generateTutor("speaking french at the market", nullptr, [&](Result<TutorModel> r) { outcome = r; });
        ASSERT_TRUE(pump([&] { return outcome.has_value(); }, 0));
        if (!c.tasks) {
            ASSERT_FALSE(outcome->ok());
            EXPECT_EQ(outcome->error().code, c.code);
            EXPECT_EQ(outcome->error().message, c.message);
            continue;
        }
        ASSERT_TRUE(outcome->ok()) << outcome->error().message;
        const TutorModel& t = outcome->value();
        EXPECT_FALSE(t.isSystem);
        EXPECT_EQ(t.avatar, "");
        ASSERT_EQ(t.taskList.size(), *c.tasks);
        for (const auto& task : t.taskList) {
            EXPECT_EQ(task.avatar, "\U0001F642");
            // 36 characters is the length of a hyphenated UUID in text form.
            EXPECT_EQ(task.id.size(), 36u);
        }
        // The single stored tutor is the fixture's own; a draft is returned but never added.
        EXPECT_EQ(UserDefaultService::shared().tutorList().size(), 1u);  // drafts are not stored
    }
    EXPECT_EQ(backend.requests("/chat").front().header("X-Device-Id"), "device-1");
    // Drafting asks for a JSON object reply, unlike the greeting request in the chat tests.
    EXPECT_EQ(lastBody("/chat")["response_format"], (Json{{"type", "json_object"}}));
}

TEST_F(HomeRoad, IdsMadeWithinOneSecondStayDistinct) {
    // Half a second rounds up; a taken second moves on to the next free one.
    time.advance(1'800'000'100.5 - time.clock->now());
    auto stored = UserDefaultService::shared().tutorList();
    // Taking 1800000101, the rounded-up second, forces the first draft onto the next free second.
    stored.push_back(tutor("1800000101", "", {}));
    home->saveTutorList(stored);
    std::vector<std::string> tutorIds;
    for (int i = 0; i < 2; ++i) {
        std::optional<Result<TutorModel>> outcome;
        home->generateTutor("chess", nullptr, [&](Result<TutorModel> r) { outcome = r; });
        ASSERT_TRUE(pump([&] { return outcome.has_value(); }, 0));
        ASSERT_TRUE(outcome->ok());
        tutorIds.push_back(outcome->value().id);
    }
    // 101 is taken, so the drafts get 102 and then 103.
    EXPECT_EQ(tutorIds, (std::vector<std::string>{"1800000102", "1800000103"}));

    auto first = home->startConversation("");
    auto second = home->startConversation("Second", "T1", std::string("K1"));
    ASSERT_TRUE(first.ok() && second.ok());
    // Chat ids are checked only against chats, so 101, which tutors hold, is still free here.
    EXPECT_EQ(first.value(), "1800000101");
    EXPECT_EQ(second.value(), "1800000102");
    // An empty title becomes "New Conversation".
    EXPECT_EQ(chat->findChat(first.value())->title, "New Conversation");
    EXPECT_EQ(chat->findChat(second.value())->taskID, std::optional<std::string>("K1"));
    EXPECT_EQ(chat->findChat(second.value())->modelID, "v1");
}

TEST_F(HomeRoad, RecentChatsAreTheFiveNewestStartedFromAnInputBar) {
    std::vector<std::string> barChats;
    for (int i = 0; i < 7; ++i) barChats.push_back(newChat());
    // This chat is the newest of all but is a task chat, and it is left out of the result.
    newChat("T1", std::string("K1"));  // newest of all, but a task chat
    const auto recent = chat->recentChats();
    std::vector<std::string> ids;
    for (const auto& c : recent) ids.push_back(c->id);
    // The result is newest first and cut at five, so the two oldest bar chats drop out.
    EXPECT_EQ(ids, (std::vector<std::string>{barChats[6], barChats[5], barChats[4], barChats[3], barChats[2]}));
}

TEST_F(HomeRoad, RecentAndMostUsedTasksFollowTheHistory) {
    config->allTutorListPublisher.accept({tutor("T1", "", {{"K1", "p"}, {"K2", "p"}, {"K3", "p"}}),
                                          tutor("T2", "", {{"K4", "p"}, {"K5", "p"}, {"K6", "p"}})});
    using H = UsageHistoryTaskModel;
    struct Case {
        std::string name;
        std::vector<H> history;
        std::vector<std::string> recent, mostUsed;
    };
    // The third field orders recent tasks (newest first, cut at four) and the fourth orders most
    // used (highest first, cut at eight). Ties keep stored order. Skipped entries are those whose
    // tutor is unknown or does not hold the task, and they are removed after the cut. For example,
    // in the deleted case the cut keeps gone, K1, K2, K3, and dropping gone leaves three.
    const std::vector<Case> cases{
        {"empty", {}, {}, {}},
        {"ties keep stored order",
         {H{"T1", "K1", 10, 2}, H{"T2", "K4", 10, 2}, H{"T1", "K2", 20, 1}},
         {"K2", "K1", "K4"},
         {"K1", "K4", "K2"}},
        {"deleted task is skipped after the cut",
         {H{"T1", "gone", 60, 1}, H{"T1", "K1", 50, 1}, H{"T1", "K2", 40, 1}, H{"T1", "K3", 30, 1}, H{"T2", "K4", 20, 1},
          H{"T2", "K5", 10, 1}},
         {"K1", "K2", "K3"},
         {"K1", "K2", "K3", "K4", "K5"}},
        {"task under another tutor and a deleted tutor",
         {H{"T1", "K4", 30, 5}, H{"T9", "K1", 20, 4}, H{"T2", "K5", 10, 3}},
         {"K5"},
         {"K5"}},
        {"most used takes eight",
         {H{"T1", "K1", 1, 1}, H{"T1", "K2", 2, 2}, H{"T1", "K3", 3, 3}, H{"T2", "K4", 4, 4}, H{"T2", "K5", 5, 5},
          H{"T2", "K6", 6, 6}, H{"T1", "K1", 7, 7}, H{"T1", "K2", 8, 8}, H{"T1", "K3", 9, 9}},
         {"K3", "K2", "K1", "K6"},
         {"K3", "K2", "K1", "K6", "K5", "K4", "K3", "K2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->historyTaskPublisher.accept(c.history);
        EXPECT_EQ(idsOf(home->recentTasks()), c.recent);
        EXPECT_EQ(idsOf(home->mostUsedTasks()), c.mostUsed);
    }
    // In this history K4 is recorded under T1, though config lists it under T2, and the history
    // entry wins.
    manager->historyTaskPublisher.accept(cases[3].history);
    EXPECT_EQ(home->tutorIdForTask("K4"), "T1");  // the first entry in stored order
    EXPECT_EQ(home->tutorIdForTask("nothing"), "");
}

TEST_F(HomeRoad, ReorderedTutorsAndTheWorkingTaskListAreSavedAndPublished) {
    const std::vector<TutorModel> reordered{tutor("T2", "", {}), tutor("T1", "Tutor base", {{"K1", "Fix grammar"}})};
    home->saveTutorList(reordered);
    EXPECT_EQ(UserDefaultService::shared().tutorList()[0].id, "T2");
    // Saving also publishes the new order to config's tutor list.
    EXPECT_EQ(config->allTutorListPublisher.value()[0].id, "T2");

    std::vector<std::vector<TaskModel>> published;
    rx::DisposeBag bag;
    // skip(1) drops the value delivered on subscribe, so only the changes made below are
    // collected.
    manager->taskEditListPublisher.asObservable().skip(1).subscribe([&](const auto& l) { published.push_back(l); }).disposedBy(bag);
    const TaskModel k1{"K1", "Fix", "x", "Fix grammar", ""};
    home->addTask(k1);
    home->addTask(TaskModel{"K1", "Other", "x", "ignored", ""});  // same id: published again, unchanged
    home->updateTask(TaskModel{"K9", "Nowhere", "x", "", ""});     // absent: nothing published
    home->updateTask(TaskModel{"K1", "Fixed", "x", "Fix grammar", ""});
    // Three publications: two adds, nothing for the absent K9, and one for the update.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[1].size(), 1u);
    EXPECT_EQ(published[1][0].name, "Fix");
    EXPECT_EQ(published[2][0].name, "Fixed");
}

TEST_F(HomeRoad, SpokenRepliesAreCachedOnlyWhenTheyAreAudio) {
    ChatScreenState::speakingMessageId = "m1";
    std::optional<std::string> audio;
    home->textToSpeech("Read me", nullptr, [&](const std::string& bytes) { audio = bytes; }, [](const std::string& m) { ADD_FAILURE() << m; });
    ASSERT_TRUE(pump([&] { return audio.has_value(); }, 0));
    EXPECT_FALSE(audio->empty());
    // A successful reply is cached as the last clip, and the speaking marker is cleared.
    EXPECT_EQ(ChatSpeechState::lastSpeechAudio, audio);
    EXPECT_EQ(ChatScreenState::speakingMessageId, "");
    EXPECT_EQ(lastBody("/tts"), (Json{{"model", "tts-1"}, {"input", "Read me"}, {"voice", "alloy"}}));
    const std::string cached = *audio;

    struct Case {
        std::string name;
        RouteFault fault;
        std::string message;
    };
    // Each failure must leave the earlier clip cached, clear the marker and log one failed
    // request. The dropped connection's wording is not fixed, only required to be non-empty.
    for (const auto& c : {Case{"error with detail", RouteFault{500, R"({"detail":"Speech is down"})"}, "Speech is down"},
                          Case{"error page", RouteFault{502, "<html>bad gateway</html>"},
                               "The speech service answered with status 502."},
                          Case{"empty audio", RouteFault{200, ""}, "The speech service sent no audio."},
                          Case{"dropped connection", RouteFault{200, "", 0, true}, ""}}) {
        SCOPED_TRACE(c.name);
        backend.setFault("/tts", c.fault);
        events.clear();
        ChatScreenState::speakingMessageId = "m2";
        std::optional<std::string> failure;
        home->textToSpeech("Another text", nullptr, [](const std::string&) { ADD_FAILURE() << "an error body was played"; },
                           [&](const std::string& m) { failure = m; });
        ASSERT_TRUE(pump([&] { return failure.has_value(); }, 0));
        if (!c.message.empty()) {
            EXPECT_EQ(*failure, c.message);
        }
        EXPECT_FALSE(failure->empty());
        EXPECT_EQ(ChatSpeechState::lastSpeechAudio, cached);
        EXPECT_EQ(ChatScreenState::speakingMessageId, "");
        ASSERT_EQ(events.events().size(), 1u);
        EXPECT_EQ(events.events()[0].name, "api_request");
        EXPECT_EQ(events.events()[0].params, (Json{{"value", "fail"}}));
    }
}

TEST_F(HomeRoad, ReadingTheSameTextAgainPlaysTheCachedClip) {
    std::string oldSpeechValue;  // a screen's own, empty when it opens
    int played = 0;
    auto read = [&](const std::string& text) {
        // clipFor is given the screen's own string by reference. The repeated read is served from
        // the cache, so the text read last is kept there.
        if (ChatSpeechState::clipFor(text, oldSpeechValue)) {
            ++played;
            return;
        }
        bool done = false;
        // The comma operator sets done and counts the play in one expression.
        home->textToSpeech(text, nullptr, [&](const std::string&) { done = true, ++played; }, [&](const std::string&) { done = true; });
        ASSERT_TRUE(pump([&] { return done; }, 0));
    };
    // Plays and requests go First (request 1), First (cached), Second (request 2), First (request
    // 3), because only the last clip is kept.
    for (const char* text : {"First reply", "First reply", "Second reply", "First reply"}) read(text);
    EXPECT_EQ(played, 4);
    EXPECT_EQ(backend.requests("/tts").size(), 3u);

    std::string otherScreen;  // a new screen asks afresh even for the same text
    // A screen whose string is still empty gets no clip, even for the text just read.
    EXPECT_FALSE(ChatSpeechState::clipFor("First reply", otherScreen).has_value());
}
