/*
 * Checks how BaseViewModel decides whether a stored access token can be reused, how it stores a
 * newly fetched token, and how API activity becomes analytics events. The decision goes to exactly
 * one of three callbacks: view model gone, token needed, or token valid. The storing step writes
 * to UserDefaultService, sets lastAPIError, logs one event and reports success to its completion.
 * An end-to-end test chains check, APIClient::getToken and store against the fixture backend under
 * a TestClock, so token age is measured in controlled seconds.
 */
#include "ServiceFixture.h"

#include "Analytics/Analytics.h"
#include "Bases/BaseViewModel.h"
#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Models/ErrorModel.h"
#include "Services/APIManager.h"
#include "Services/AnalyticService.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Which callback checkAccessToken fired: the view model had expired, a new token must be fetched,
// or the stored one can be used.
enum class Path { gone, needNew, valid };

// Runs checkAccessToken once and returns the branch it took, failing the test unless exactly one
// of the three callbacks ran.
Path check(std::int64_t now, const std::shared_ptr<BaseViewModel>& vm, bool force) {
    std::optional<Path> path;
    int calls = 0;
    BaseViewModel::checkAccessToken(
        now, vm, [&] { path = Path::gone, calls++; }, force, [&](std::int64_t) { path = Path::needNew, calls++; },
        [&] { path = Path::valid, calls++; });
    EXPECT_EQ(calls, 1);
    return *path;
}

}  // namespace

using AccessToken = ServiceFixture;

TEST_F(AccessToken, CheckDecidesByAgeAndForce) {
    auto vm = std::make_shared<BaseViewModel>();
    // The ages below are offsets from this time, which the cases treat as the stored token's
    // creation time.
    const std::int64_t created = 1'700'000'000;
    struct Case {
        const char* name;
        std::int64_t age;
        bool force;
        Path path;
    };
    // The limit is inclusive: an age of 3500 s still reuses the token and 3501 s renews it. A
    // negative age, as when the clock moves back 600 s, also counts as valid. force asks for a new
    // token even at 1 s old.
    for (const auto& c : std::vector<Case>{{"fresh", 1, false, Path::valid},
                                           {"exactly 3500 s", 3500, false, Path::valid},
                                           {"3501 s", 3501, false, Path::needNew},
                                           {"clock set back", -600, false, Path::valid},
                                           {"forced", 1, true, Path::needNew}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(created + c.age, vm, c.force), c.path);
    }
    // The only owner goes out of scope at the closing brace, so gone is expired before the check
    // runs and must take the first callback.
    std::weak_ptr<BaseViewModel> gone;
    {
        auto temporary = std::make_shared<BaseViewModel>();
        gone = temporary;
    }
    std::optional<Path> path;
    BaseViewModel::checkAccessToken(created, gone, [&] { path = Path::gone; }, false, [&](std::int64_t) { path = Path::needNew; },
                                    [&] { path = Path::valid; });
    EXPECT_EQ(path, Path::gone);
}

TEST_F(AccessToken, AFreshInstallationGetsAClientIdOnceAndNeedsAToken) {
    // An empty AuthenConfigModel has no client id and no token, so the first check must both
    // create an id and ask for a token.
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{});
    auto vm = std::make_shared<BaseViewModel>();
    EXPECT_EQ(check(1'700'000'000, vm, false), Path::needNew);
    const std::string id = UserDefaultService::shared().authenConfig().clientId;
    // The id has lowercase hex UUID form, 8-4-4-4-12 digits.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    // A second check must keep the id it generated rather than make another.
    check(1'700'000'000, vm, false);
    EXPECT_EQ(UserDefaultService::shared().authenConfig().clientId, id);
}

TEST_F(AccessToken, StoringRecordsTheOutcome) {
    Analytics::MemorySink events;
    auto vm = std::make_shared<BaseViewModel>();
    const AuthenConfigModel before = UserDefaultService::shared().authenConfig();
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::optional<Error> error;
        bool next;
        std::string event;
        std::optional<ErrorModel> lastError;
    };
    // The token case comes last, so the failure cases can check that the token stored before the
    // loop is still there. With neither token nor error, a generic message with status "-1" is
    // recorded.
    for (const auto& c : std::vector<Case>{
             {"failure", std::nullopt, Error{"Invalid response format", 500, "Invalid response format"}, false, "api_error",
              ErrorModel{"Invalid response format", "500"}},
             {"neither token nor error", std::nullopt, std::nullopt, false, "api_error",
              ErrorModel{"Something went wrong. Please try again!", "-1"}},
             {"token", "new-token", std::nullopt, true, "api_success", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        events.clear();
        lastAPIError.reset();
        std::optional<bool> next;
        std::vector<std::string> lines;
        // Every log line is captured so the test can make sure the raw token never appears; the
        // earlier sink is restored right after the call.
        auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
        BaseViewModel::storeAccessToken(c.token, c.error, vm, [&](bool ok) { next = ok; }, 1'700'001'234);
        oxulog::setSink(previous);
        for (const auto& l : lines) EXPECT_EQ(l.find("new-token"), std::string::npos) << l;  // printed redacted
        EXPECT_EQ(next, c.next);
        ASSERT_EQ(events.events().size(), 1u);
        EXPECT_EQ(events.events()[0].name, c.event);
        EXPECT_EQ(lastAPIError.has_value(), c.lastError.has_value());
        if (c.lastError) {
            EXPECT_EQ(lastAPIError->message, c.lastError->message);
            EXPECT_EQ(lastAPIError->statusCode, c.lastError->statusCode);
            // The event's type parameter is the numeric status, so "500" becomes 500.
            EXPECT_EQ(*events.events()[0].params, (Json{{"value", "get_token"}, {"description", c.lastError->message},
                                                       {"type", std::stoi(c.lastError->statusCode)}}));
            EXPECT_EQ(UserDefaultService::shared().authenConfig().token, before.token);  // a failure keeps the old token
        }
    }
    // Only the successful case changed the stored config: it holds the token and the time passed
    // to storeAccessToken, and it keeps the client id.
    const AuthenConfigModel after = UserDefaultService::shared().authenConfig();
    EXPECT_EQ(after.token, "new-token");
    EXPECT_EQ(after.createTime, 1'700'001'234);
    EXPECT_EQ(after.clientId, before.clientId);

    // A view model that is gone gets nothing, and nothing is logged.
    events.clear();
    std::weak_ptr<BaseViewModel> gone;
    bool called = false;
    BaseViewModel::storeAccessToken("t", std::nullopt, gone, [&](bool) { called = true; }, 1);
    EXPECT_FALSE(called);
    EXPECT_TRUE(events.events().empty());
}

TEST_F(AccessToken, ATokenIsReusedFor3500SecondsThenRenewed) {
    // Fixes the clock at 1'800'000'000 s so Clock::nowSeconds is exact and advances only when the
    // test says.
    auto clock = std::make_shared<TestClock>(1'800'000'000);
    Clock::install(clock);
    UserDefaultService::shared().setAuthenConfig(AuthenConfigModel{});
    auto vm = APIManager::shared();
    // One road as a screen runs it: check, fetch when needed, store with the check's now.
    auto road = [&] {
        bool finished = false;
        // now is read once and passed to the fetch branch as t, which storeAccessToken saves as
        // createTime.
        const std::int64_t now = Clock::nowSeconds();
        BaseViewModel::checkAccessToken(
            now, vm, [&] { finished = true; }, false,
            [&](std::int64_t t) {
                // The client id goes to the backend as the X-Device-Id header, as checked below.
                APIClient::getToken(UserDefaultService::shared().authenConfig().clientId, [&, t](auto token, auto error) {
                    BaseViewModel::storeAccessToken(token, error, vm, [&](bool) { finished = true; }, t);
                });
            },
            [&] { finished = true; });
        EXPECT_TRUE(waitUntil([&] { return finished; }));
    };
    road();
    EXPECT_EQ(backend.requests("/token").size(), 1u);
    const AuthenConfigModel first = UserDefaultService::shared().authenConfig();
    EXPECT_EQ(first.createTime, 1'800'000'000);
    EXPECT_EQ(backend.requests("/token")[0].header("X-Device-Id"), first.clientId);
    // 3500 s after creation the token is still reused, so the backend sees no second /token
    // request.
    clock->advance(3500);
    road();
    EXPECT_EQ(backend.requests("/token").size(), 1u);
    // At 3501 s the token is renewed; its createTime is 1'800'000'000 + 3501 = 1'800'003'501.
    clock->advance(1);
    road();
    EXPECT_EQ(backend.requests("/token").size(), 2u);
    EXPECT_NE(UserDefaultService::shared().authenConfig().token, first.token);
    EXPECT_EQ(UserDefaultService::shared().authenConfig().createTime, 1'800'003'501);
}

// logApiTime takes a start time in seconds, and the clock reads 1000, so elapsed time is 1000
// minus the argument.
TEST(RequestAnalytics, EventsCarryTheirParametersAndTimeClasses) {
    auto clock = std::make_shared<TestClock>(1000);
    Clock::install(clock);
    Analytics::MemorySink events;
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string event;
        Json params;
    };
    // Elapsed 0 and 4 s are fast, 5 and 10 s are medium. 4.5 s, 10.5 s and a start 5 s in the
    // future are classed slow. API errors carry "chat" or "get_token", the message and the code.
    const std::vector<Case> cases = {
        {"time 0 s", [] { BaseViewModel::logApiTime(1000); }, "api_time", Json{{"value", "fast"}}},
        {"time 4 s", [] { BaseViewModel::logApiTime(996); }, "api_time", Json{{"value", "fast"}}},
        {"time 4.5 s", [] { BaseViewModel::logApiTime(995.5); }, "api_time", Json{{"value", "slow"}}},
        {"time 5 s", [] { BaseViewModel::logApiTime(995); }, "api_time", Json{{"value", "medium"}}},
        {"time 10 s", [] { BaseViewModel::logApiTime(990); }, "api_time", Json{{"value", "medium"}}},
        {"time 10.5 s", [] { BaseViewModel::logApiTime(989.5); }, "api_time", Json{{"value", "slow"}}},
        {"start in the future", [] { BaseViewModel::logApiTime(1005); }, "api_time", Json{{"value", "slow"}}},
        {"chat error", [] { BaseViewModel::logApiError(true, 401, "Could not validate credentials"); }, "api_error",
         Json{{"value", "chat"}, {"description", "Could not validate credentials"}, {"type", 401}}},
        {"token error", [] { BaseViewModel::logApiError(false, -1001, "The request timed out."); }, "api_error",
         Json{{"value", "get_token"}, {"description", "The request timed out."}, {"type", -1001}}},
        {"request", [] { AnalyticService::logEvent(Event::api_request, Json{{"value", "get_token"}}); }, "api_request",
         Json{{"value", "get_token"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the in-memory sink is cleared here, so the log file keeps building up across cases.
        events.clear();
        c.send();
        ASSERT_EQ(events.events().size(), 1u);
        EXPECT_EQ(events.events()[0].name, c.event);
        EXPECT_EQ(*events.events()[0].params, c.params);
    }
    // The launch event goes without a dictionary, and the log file holds what was sent.
    AnalyticService::logEvent(Event::qv_first_open);
    // The log file holds one entry per case plus the launch event.
    const auto log = Analytics::readLog();
    ASSERT_EQ(log.size(), cases.size() + 1);
    EXPECT_EQ(log.back().name, "qv_first_open");
    EXPECT_FALSE(log.back().params.has_value());
    EXPECT_EQ(AnalyticService::eventFromRawValue("api_time"), Event::api_time);
    // Event lookup by raw name is case-sensitive.
    EXPECT_EQ(AnalyticService::eventFromRawValue("API_TIME"), std::nullopt);
}
