/*
 * Runs the image job client against the fixture backend through a whole job's life. generateImage
 * posts a prompt and returns the address to poll. pollImageResult keeps fetching that address
 * until the job ends or time runs out. fetchImageResult refuses any address off the image service
 * host before sending a request. Broken replies from either endpoint come back as errors.
 */
#include "ServiceFixture.h"
#include "VirtualTime.h"

#include <gtest/gtest.h>

namespace {

// Holds what a job callback delivered, with done marking that it ran.
struct JobOutcome {
    std::optional<GetGenerateArayResultModel> result;
    std::optional<Error> error;
    bool done = false;
};

}  // namespace

using ImageJob = ServiceFixture;

TEST_F(ImageJob, RunsToAPictureOrReportsTheFailedStatus) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed job" : "good job");
        // The same flow runs twice; in the second pass the backend makes the job end as "failed".
        backend.setJobsFail(fail);
        std::optional<std::string> location;
        bool created = false;
        APIClient::generateImage("a harbour at night", [&](auto l, auto e) {
            EXPECT_FALSE(e.has_value());
            location = l;
            created = true;
        });
        wait(created);
        ASSERT_TRUE(location.has_value());
        // Whatever the prompt, the request body carries fixed generation options: one webp output
        // at quality 80, aspect 1:1, with go_fast set.
        EXPECT_EQ(lastBody("/flux"), (Json{{"input", Json{{"prompt", "a harbour at night"}, {"go_fast", true}, {"num_outputs", 1},
                                                          {"aspect_ratio", "1:1"}, {"output_format", "webp"}, {"output_quality", 80}}}}));
        JobOutcome out;
        auto poll = APIClient::pollImageResult(*location, [&](auto r, auto e) {
            out = {r, e, true};
        });
        // Polling runs in real time here, so the wait allows up to 8000 ms.
        ASSERT_TRUE(waitUntil([&] { return out.done; }, 8000));
        ASSERT_TRUE(out.result.has_value());
        if (fail) {
            // A failed job is delivered as a result with status "failed", not as an error.
            EXPECT_EQ(out.result->status, "failed");
        } else {
            EXPECT_EQ(out.result->status, "succeeded");
            ASSERT_TRUE(out.result->output.has_value());
            EXPECT_EQ(out.result->output->at(0).rfind(backend.url("/images/"), 0), 0u);
        }
        // Every job request, whether creation or polling, must carry the image service's bearer
        // key.
        for (const auto& r : backend.requests()) {
            if (r.path.rfind("/jobs/", 0) == 0) {
                EXPECT_EQ(r.header("Authorization"), "Bearer replicate-key");
            }
        }
    }
}

TEST_F(ImageJob, TheTokenGoesOnlyToTheImageServiceHost) {
    const std::string port = std::to_string(backend.port());
    // Each address differs from the backend's own by host spelling, scheme, port or domain, and
    // each must be refused before any request is sent.
    for (const std::string& foreign : std::vector<std::string>{"http://localhost:" + port + "/jobs/job-1",
                                                               "https://127.0.0.1:" + port + "/jobs/job-1",
                                                               "http://127.0.0.1:1/jobs/job-1", "http://evil.example/jobs/job-1"}) {
        SCOPED_TRACE(foreign);
        backend.clearRequests();
        JobOutcome out;
        APIClient::fetchImageResult(foreign, [&](auto r, auto e) { out = {r, e, true}; });
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        ASSERT_TRUE(out.error.has_value());
        EXPECT_NE(out.error->message.find("image service"), std::string::npos);
        EXPECT_TRUE(backend.requests().empty());
    }
}

TEST_F(ImageJob, CreationRepliesWithoutAPollAddressFail) {
    // The creation replies lack urls.get, have a non-string get, or are not objects, and each
    // gives code -1.
    for (const char* body : {R"({"id":"x"})", R"({"urls":{"get":5}})", R"("text")"}) {
        SCOPED_TRACE(body);
        backend.setFault("/flux", RouteFault{201, body});
        std::optional<Error> error;
        bool done = false;
        APIClient::generateImage("p", [&](auto, auto e) {
            error = e;
            done = true;
        });
        wait(done);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -1);
        EXPECT_EQ(error->message, "Invalid response structure");
    }
    // A job state without "status" does not read.
    backend.setFault("/jobs", RouteFault{200, R"({"output":null})"});
    JobOutcome out;
    APIClient::fetchImageResult(backend.url("/jobs/job-1"), [&](auto r, auto e) { out = {r, e, true}; });
    ASSERT_TRUE(waitUntil([&] { return out.done; }));
    EXPECT_TRUE(out.error.has_value());
}

TEST_F(ImageJob, PollingStopsWithATimeoutError) {
    // VirtualTime lets the polling delay be skipped a second at a time instead of waited out.
    VirtualTime time;
    backend.setFault("/jobs", RouteFault{200, R"({"status":"processing","output":null})"});
    JobOutcome out;
    auto poll = APIClient::pollImageResult(backend.url("/jobs/job-1"), [&](auto r, auto e) { out = {r, e, true}; });
    std::size_t polls = 0;
    // The loop allows 122 virtual seconds, enough for the client to give up while the backend
    // keeps answering "processing".
    for (int second = 0; second <= 121 && !out.done; ++second) {
        // Let the poll in flight come back, then move virtual time on by a second.
        waitUntil([&] { return backend.requests().size() > polls; }, 2000);
        polls = backend.requests().size();
        // A short real pause lets the client handle the reply before time moves on.
        waitUntil([] { return false; }, 5);
        time.advance(1);
    }
    ASSERT_TRUE(out.done);
    ASSERT_TRUE(out.error.has_value());
    // The timeout is reported as code -1001, after 100 to 122 polls.
    EXPECT_EQ(out.error->code, -1001);
    EXPECT_GE(polls, 100u);
    EXPECT_LE(polls, 122u);
}
