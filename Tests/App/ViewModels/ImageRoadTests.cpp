/*
 * Drives an image request through ChatRequestFlow with text mode off and checks where the result
 * lands. The loopback backend answers the /flux call with a job, which the flow polls under /jobs
 * until it ends, while pump moves virtual time between polls. A good job leaves a second,
 * assistant message holding the art prompt and the picture's address, reported once to the screen
 * hooks. The failure rows force backend replies and expect an error popup, a recorded lastAPIError
 * and no stored picture. A plain test checks ChatViewModel::imageSource, which decides whether a
 * message's image field or content counts as a picture.
 */
#include "ViewModelFixture.h"

using ImageRoad = ViewModelFixture;

TEST_F(ImageRoad, AnArtPromptBecomesAStoredPictureThroughThePolledJob) {
    const std::string id = newChat();
    ViewModelFixture::Screen screen;
    auto flow = flowFor(id, screen);
    flow->isTextMode = false;
    flow->send("a red fox");
    // Waits for the request and the picture message to both be stored; pump's default 0.25 s steps
    // let the second between polls pass.
    ASSERT_TRUE(pump([&] { return messages(id).size() == 2; }));

    ASSERT_EQ(screen.pictures.size(), 1u);
    EXPECT_EQ(screen.errors, 0);
    EXPECT_FALSE(screen.processing);
    const MessageModel& picture = *messages(id)[1];
    EXPECT_EQ(picture.role, "assistant");
    // The content is the view model's last art prompt, which must still hold the user's words; the
    // same text is what went to /flux, as checked below.
    EXPECT_EQ(picture.content, chat->outputImagePrompt);
    EXPECT_NE(picture.content.find("a red fox"), std::string::npos);
    EXPECT_EQ(picture.image, screen.pictures[0]);
    EXPECT_EQ(screen.pictures[0], backend.url("/images/job-1.png"));
    EXPECT_EQ(ChatViewModel::imageSource(picture), screen.pictures[0]);
    EXPECT_EQ(lastBody("/flux")["input"]["prompt"], picture.content);
    EXPECT_EQ(backend.requests("/jobs/job-1").size(), 2u);  // "processing", then a second later "succeeded"
}

TEST_F(ImageRoad, JobsThatGiveNoPictureFailWithoutStoringOne) {
    // One row per way a job can end without a usable picture: route is the backend path to fault
    // (empty for none), fault the forced status and body, and jobsFail makes the backend report
    // jobs as failed.
    struct Case {
        std::string name;
        std::string route;
        RouteFault fault;
        bool jobsFail;
        std::string message;  // empty: the default error
    };
    const std::vector<Case> cases{
        {"failed job", "", {}, true, ""},
        {"succeeded with no output", "/jobs", RouteFault{200, R"({"status":"succeeded","output":[]})"}, false, ""},
        {"output that is no web address", "/jobs", RouteFault{200, R"({"status":"succeeded","output":["file:///etc/passwd"]})"}, false, ""},
        {"unknown status", "/jobs", RouteFault{200, R"({"status":"canceled","output":null})"}, false, ""},
        {"job without a poll address", "/flux", RouteFault{201, R"({"id":"x"})"}, false, "Invalid response structure"},
        {"job that never finishes", "/jobs", RouteFault{200, R"({"status":"processing","output":null})"}, false,
         "The picture took too long to make."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend is shared by every row, so each row starts by dropping the previous row's
        // faults and failing-jobs switch.
        backend.clearFaults();
        backend.setJobsFail(c.jobsFail);
        if (!c.route.empty()) backend.setFault(c.route, c.fault);
        // Cleared so the check below sees this row's error and not the previous row's.
        lastAPIError.reset();
        const std::string id = newChat();
        ViewModelFixture::Screen screen;
        auto flow = flowFor(id, screen);
        flow->isTextMode = false;
        flow->send("a red fox");
        // One-second steps over up to 30 real seconds give the never-finishing job room to reach
        // the flow's time limit.
        ASSERT_TRUE(pump([&] { return screen.errors > 0; }, 1.0, 30000));
        EXPECT_TRUE(screen.pictures.empty());
        EXPECT_FALSE(screen.processing);
        ASSERT_TRUE(lastAPIError.has_value());
        EXPECT_EQ(lastAPIError->message, c.message.empty() ? chat->defaultError.message : c.message);
        // Runs a little longer in case a picture message arrives after the error; the conversation
        // must still hold only the request.
        pump([] { return false; }, 1.0, 200);
        EXPECT_EQ(messages(id).size(), 1u);  // only the request
    }
}

TEST_F(ImageRoad, EachPictureLandsInTheConversationThatAskedForIt) {
    const std::string a = newChat();
    const std::string b = newChat();
    ViewModelFixture::Screen screenA, screenB;
    // Both screens share one view model, so its last art prompt is B's by the time A's job ends.
    auto flowA = flowFor(a, screenA);
    auto flowB = flowFor(b, screenB);
    flowA->isTextMode = flowB->isTextMode = false;
    flowA->send("a red fox");
    // Step 0 holds virtual time still, so A's job is created, and gets job-1, before B sends and
    // gets job-2.
    ASSERT_TRUE(pump([&] { return backend.requests("/flux").size() == 1; }, 0));
    flowB->send("a blue boat");
    flowA.reset();  // A's screen has gone; its picture is still made and stored
    ASSERT_TRUE(pump([&] { return messages(a).size() == 2 && messages(b).size() == 2; }));

    EXPECT_NE(messages(a)[1]->content.find("a red fox"), std::string::npos);
    EXPECT_EQ(messages(a)[1]->image, backend.url("/images/job-1.png"));
    EXPECT_NE(messages(b)[1]->content.find("a blue boat"), std::string::npos);
    EXPECT_EQ(messages(b)[1]->image, backend.url("/images/job-2.png"));
    // A's hooks never fire once its flow is gone, while B's still report its one picture.
    EXPECT_TRUE(screenA.pictures.empty());
    EXPECT_EQ(screenB.pictures.size(), 1u);
}

// Each row gives a message's role, content and optional image field, and the source imageSource
// should return. Per the rows, an image field that is a web address wins, as does the user's photo
// row; an empty or rejected image falls back to content, which counts only as an http or https
// address with a host, and not for the user row shown.
TEST(ImageSource, OnlyPhotosAndWebAddressesArePictures) {
    struct Case {
        std::string role, content;
        std::optional<std::string> image;
        std::optional<std::string> source;
    };
    for (const auto& c : {Case{"assistant", "https://cdn.example/p.png", "", "https://cdn.example/p.png"},
                          Case{"user", "https://cdn.example/p.png", "", std::nullopt},
                          Case{"system", "http://host/x", std::nullopt, "http://host/x"},
                          Case{"assistant", "file:///etc/passwd", std::nullopt, std::nullopt},
                          Case{"assistant", "mailto:a@b.c", std::nullopt, std::nullopt},
                          Case{"assistant", "https://", std::nullopt, std::nullopt},
                          Case{"assistant", "just words", std::nullopt, std::nullopt},
                          Case{"user", "photo", "iVBORw0KGgo=", "iVBORw0KGgo="},
                          Case{"assistant", "prompt", "https://img.example/a.png", "https://img.example/a.png"},
                          Case{"assistant", "prompt", "javascript:alert(1)", std::nullopt},
                          Case{"assistant", "https://cdn.example/q.png", "file:///tmp/x.png", "https://cdn.example/q.png"}}) {
        SCOPED_TRACE(c.role + " " + c.content + " " + c.image.value_or("<none>"));
        EXPECT_EQ(ChatViewModel::imageSource(MessageModel("m", c.role, c.content, c.image)), c.source);
    }
}
