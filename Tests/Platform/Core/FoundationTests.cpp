/*
 * These tests cover the core utilities: strict JSON decoding and key order, UUID text forms, clock
 * rounding, log redaction, problem classification and category filtering, the schedulers, and the
 * caller-lifetime guard. Several tests replace process-wide state, such as the installed clock,
 * the log sink, the Qt logging filter rules and the schedulers. The log and scheduler tests put
 * the previous sink or scheduler back before they end.
 */
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Clock.h"
#include "Dispatch/MainScheduler.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/SerialQueueScheduler.h"
#include "Dispatch/TestScheduler.h"
#include "DefaultLogRules.h"
#include "Emoji/EmojiCatalogue.h"
#include "EventLoop.h"
#include "Foundation/Log.h"
#include "Foundation/StrictJson.h"
#include "Foundation/Uuid.h"
#include "RemoteConfig/RemoteConfig.h"
#include "Storage/UserDefaults.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <regex>

namespace {
// fromJson reads every field through a strictjson accessor. decodeJsonText<Sample> therefore
// succeeds only when each key is present with exactly the expected JSON type.
struct Sample {
    std::string name;
    std::int64_t count;
    bool flag;
    static Sample fromJson(const Json& j) {
        return {strictjson::string(j, "name"), strictjson::int64(j, "count"), strictjson::boolean(j, "flag")};
    }
};
}  // namespace

TEST(StrictJson, RequiresEveryKeyWithExactTypes) {
    struct Case {
        const char* text;
        bool decodes;
    };
    // Extra keys and the int64 maximum are accepted. A missing key, 1 for a bool, a string count,
    // 5.5 or even 5.0 for an integer, the uint64 maximum, null, a top-level array and truncated
    // text are all rejected.
    for (auto c : {Case{R"({"name":"a","count":5,"flag":true})", true},
                   Case{R"({"name":"a","count":5,"flag":true,"extra":[1]})", true},
                   Case{R"({"name":"a","count":9223372036854775807,"flag":false})", true},
                   Case{R"({"name":"a","count":5})", false},
                   Case{R"({"name":"a","count":5,"flag":1})", false},
                   Case{R"({"name":"a","count":"5","flag":true})", false},
                   Case{R"({"name":"a","count":5.5,"flag":true})", false},
                   Case{R"({"name":"a","count":5.0,"flag":true})", false},
                   Case{R"({"name":"a","count":18446744073709551615,"flag":true})", false},
                   Case{R"({"name":null,"count":5,"flag":true})", false},
                   Case{R"([1,2])", false},
                   Case{R"({"name":"a",)", false}}) {
        SCOPED_TRACE(c.text);
        auto result = decodeJsonText<Sample>(c.text);
        // Every rejection must carry a non-empty message.
        EXPECT_EQ(result.ok(), c.decodes);
        if (!result.ok()) {
            EXPECT_FALSE(result.error().message.empty());
        }
    }
}

// Json keeps insertion order, so dump lists keys in the order they were set, not sorted.
TEST(StrictJson, EncodingKeepsDeclaredKeyOrder) {
    Json j;
    j["clientId"] = "x";
    j["token"] = "y";
    j["createTime"] = 3;
    EXPECT_EQ(j.dump(), R"({"clientId":"x","token":"y","createTime":3})");
}

TEST(Uuid, FormsAreThirtySixCharactersInTheirCase) {
    const std::regex lower("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    const std::regex upper("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(std::regex_match(uuid::lower(), lower));
    EXPECT_TRUE(std::regex_match(uuid::upper(), upper));
    // Two calls must give different values.
    EXPECT_NE(uuid::lower(), uuid::lower());
}

TEST(Clock, RoundsHalvesAwayFromZero) {
    struct Case {
        double in;
        std::int64_t out;
    };
    // Halves round away from zero in both directions: 10.5 gives 11 and -10.5 gives -11. The value
    // at 1.7e9 checks that the half still rounds up at epoch-sized magnitudes, giving 1700000001.
    for (auto c : {Case{10.4, 10}, Case{10.5, 11}, Case{-10.5, -11}, Case{-10.4, -10}, Case{1.7e9 + 0.5, 1700000001}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Clock::roundSeconds(c.in), c.out);
    }
    // nowSeconds rounds the installed clock: 100.5 becomes 101.
    auto clock = std::make_shared<TestClock>(100.5);
    Clock::install(clock);
    EXPECT_EQ(Clock::nowSeconds(), 101);
}

TEST(Log, RedactsSecrets) {
    // redacted shows only whether a value is set and its length (6 for "abcdef"), never its text.
    EXPECT_EQ(oxulog::redacted(""), "<empty>");
    EXPECT_EQ(oxulog::redacted("abcdef"), "<set, 6 chars>");
}

TEST(Log, ProblemsAreToldFromTracesByTheirPrefixOnly) {
    struct Case { const char* line; bool problem; };
    // A line is a problem by its prefix alone. Words such as "error" that appear after a trace
    // prefix do not make a line a problem, and an empty line is never one.
    for (auto c : {Case{"RC FETCH ERROR: timed out", true}, Case{"Failed to write to Realm: disk full", true},
                   Case{"Audio file not found.", true}, Case{"Invalid response structure", true},
                   Case{"===> history chat unavailable: 12", true}, Case{"RC CONFIGS 2: ==> {\"a\":1}", false},
                   Case{"===> chat reply: the error was mine", false}, Case{"===> Add message 1", false},
                   Case{"", false}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(oxulog::isProblem(c.line), c.problem);
    }
}

TEST(Log, TracesAreHiddenUnlessTheirCategoryIsOn) {
    std::vector<std::string> lines;
    // setSink returns the previous sink, which is put back before the assertions run.
    auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
    // The test main turns every line on; here the default rules hold, then a rule turns traces on.
    QLoggingCategory::setFilterRules(QString());
    oxulog::line("===> chat id: 1");
    oxulog::line("RC FETCH ERROR: refused");
    QLoggingCategory::setFilterRules(QStringLiteral("oxu.trace=true"));
    oxulog::line("===> chat id: 2");
    // Turning oxu.problem.warning off hides problem lines, so "hidden" must not appear in the
    // output.
    QLoggingCategory::setFilterRules(QStringLiteral("oxu.trace=true\noxu.problem.warning=false"));
    oxulog::line("RC FETCH ERROR: hidden");
    QLoggingCategory::setFilterRules(QStringLiteral("oxu.trace=true"));
    oxulog::setSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"RC FETCH ERROR: refused", "===> chat id: 2"}));
}

// A line that says why something the person expects is missing is a warning by how it is written,
// whatever its words: it prints under the rules of a plain launch, where trace lines do not.
TEST(Log, LinesThatSayWhySomethingIsMissingPrintWithoutTheDebugSwitch) {
    const QString home = TestEnvironment::home();
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> cause;
        const char* lineStart;
    };
    // Each case makes a different component report something unreadable or missing. The check is
    // only on the start of the resulting line.
    const std::vector<Case> cases = {
        {"emoji data file missing", [&] { EmojiCatalogue::load(home + QStringLiteral("/no-emoji-test.txt")); },
         "Emoji catalogue: cannot read the emoji test file"},
        {"emoji data file without emoji",
         [&] {
             writeFile(home + QStringLiteral("/emoji-test.txt"), "# group: Smileys\nnot an emoji line\n");
             EmojiCatalogue::load(home + QStringLiteral("/emoji-test.txt"));
         },
         "Emoji catalogue: \""},
        {"settings file unreadable",
         [&] {
             writeFile(home + QStringLiteral("/settings/settings.json"), "{ half a settings file");
             UserDefaults settings(home + QStringLiteral("/settings/settings.json"));
             (void)settings.stringForKey("any");
         },
         "Settings: unreadable settings file kept as "},
        {"configuration cache unusable",
         [&] {
             writeFile(home + QStringLiteral("/config-cache/active.json"), "not json");
             RemoteConfig::Options options;
             options.cacheDirectory = home + QStringLiteral("/config-cache");
             RemoteConfig config(options);
         },
         "RemoteConfig: unusable cached document"},
    };
    // Kept alive for the whole loop so that every case runs under the rules of a plain launch.
    DefaultLogRules plainLaunch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
        c.cause();
        // This trace line contains the same kind of words. It must stay hidden, so each case
        // yields exactly one line: the warning.
        oxulog::line("===> a trace line: missing, unreadable and failed only after the prefix");
        oxulog::setSink(previous);
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? std::string() : lines.back());
        // rfind with position 0 returns 0 only when the line begins with the expected prefix.
        EXPECT_EQ(lines[0].rfind(c.lineStart, 0), 0u) << lines[0];
    }
}

TEST(Schedulers, SerialQueueRunsInOrderOffTheMainThreadAndMainSchedulerComesBack) {
    SerialQueueScheduler queue("test");
    MainScheduler main;
    std::vector<int> order;
    std::atomic<bool> offMain{true};
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) {
        queue.schedule([&, i] {
            // Records whether any queued task ran on the main thread. Any such task makes the test
            // fail.
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) offMain = false;
            // Each task hands its result back to the main thread. order is therefore only touched
            // there, and done is atomic because the test waits on it.
            main.schedule([&, i] {
                order.push_back(i);
                ++done;
            });
        });
    }
    ASSERT_TRUE(waitUntil([&] { return done == 5; }));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));

    bool cancelledRan = false, ran = false;
    // The first call is cancelled at once. The second fires after it would have, so waiting for
    // ran also shows that the cancelled task had its chance to run and did not.
    main.scheduleAfter(0.01, [&] { cancelledRan = true; }).dispose();
    main.scheduleAfter(0.02, [&] { ran = true; });
    ASSERT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_FALSE(cancelledRan);
}

TEST(CallerGuard, ACompletionRunsOnlyWhileItsCallerLives) {
    struct Case { const char* name; bool hasContext; bool contextGoneFirst; bool runs; };
    for (auto c : {Case{"caller alive", true, false, true}, Case{"caller gone", true, true, false},
                   Case{"no caller", false, false, true}}) {
        SCOPED_TRACE(c.name);
        auto scheduler = std::make_shared<TestScheduler>();
        // With a TestScheduler installed, dispatched work runs only when advanceBy is called. One
        // advance of 1 runs both the queued task and the delayed one.
        Schedulers::installAll(scheduler);
        auto context = std::make_unique<QObject>();
        QObject* caller = c.hasContext ? context.get() : nullptr;
        std::string got;
        auto completion = whileAlive(caller, [&](const std::string& value) { got = value; });
        // One that answers (a veto) answers nothing once its caller is gone.
        auto answering = whileAlive(caller, [](int value) { return value + 1; });
        bool delayedRan = false, queuedRan = false;
        dispatchMainAfter(1, caller, [&] { delayedRan = true; });
        dispatchMain(caller, [&] { queuedRan = true; });
        // The caller is destroyed after scheduling but before anything runs. This shows the guard
        // checks the caller when the work runs, not when it is scheduled.
        if (c.contextGoneFirst) context.reset();
        completion(std::string("answer"));
        scheduler->advanceBy(1);
        EXPECT_EQ(got == "answer", c.runs);
        EXPECT_EQ(answering(1), c.runs ? 2 : 0);
        EXPECT_EQ(delayedRan, c.runs);
        EXPECT_EQ(queuedRan, c.runs);
        // Puts the default schedulers back so the next case, and later tests, do not use this
        // case's TestScheduler.
        Schedulers::reset();
    }
}
