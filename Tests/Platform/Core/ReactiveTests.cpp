/*
 * Checks the reactive library's relays, subscription lifetimes and operators. Time-based operators
 * (throttle, observeOn, interval, timeout, delay) run on the scheduler of a VirtualTime, which
 * moves forward only when the test advances it, so timing is checked exactly and without waiting.
 * Single tests check that exactly one outcome reaches the subscriber, and that errors and disposal
 * pass through the operator chain.
 */
#include "Reactive/Rx.h"
#include "VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rx::BehaviorRelay;
using rx::Observable;
using rx::PublishRelay;

TEST(BehaviorRelay, ReplaysCurrentValueAndEmitsEqualValuesAgain) {
    BehaviorRelay<int> relay(1);
    std::vector<int> seen;
    rx::DisposeBag bag;
    // Subscribing replays the current value 1 at once; the two accept(2) calls are both delivered,
    // so equal values are not filtered out.
    relay.asObservable().subscribe([&](const int& v) { seen.push_back(v); }).disposedBy(bag);
    relay.accept(2);
    relay.accept(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(relay.value(), 2);
}

TEST(BehaviorRelay, DisposeBagEndsSubscriptionWithItsOwner) {
    BehaviorRelay<int> relay(0);
    int calls = 0;
    {
        rx::DisposeBag bag;
        relay.asObservable().subscribe([&](const int&) { ++calls; }).disposedBy(bag);
        EXPECT_EQ(relay.subscriberCount(), 1u);
    }
    // The bag was destroyed at the end of the block, ending the subscription, so 5 never arrives;
    // the one call is the replay of 0 on subscribing.
    relay.accept(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(relay.subscriberCount(), 0u);
}

TEST(BehaviorRelay, SubscriberMayUnsubscribeAnotherDuringEmission) {
    PublishRelay<int> relay;
    std::vector<std::string> seen;
    rx::Disposable second;
    auto first = relay.asObservable().subscribe([&](const int&) {
        seen.push_back("first");
        // Disposing the second subscriber while the first is being called must keep it from
        // getting this same value.
        second.dispose();
    });
    second = relay.asObservable().subscribe([&](const int&) { seen.push_back("second"); });
    relay.accept(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    first.dispose();
}

TEST(Throttle, LatestFiresFirstTapAndLatestAtWindowEnd) {
    VirtualTime time;
    struct Case {
        std::vector<double> taps;
        std::vector<std::pair<double, int>> expected;  // (time, tap index)
    };
    // Window 0.3. For taps 0, 0.1, 0.2: tap 0 fires at once, and the latest tap held in the
    // window, 2, fires at 0.3. For taps 0, 0.1, 0.5: tap 1 fires at 0.3 and opens a new window to
    // 0.6, and tap 2 falls inside it. Tap 0.35 comes after a window with nothing held, so it fires
    // at once.
    const std::vector<Case> cases = {
        {{0.0, 0.1, 0.2}, {{0.0, 0}, {0.3, 2}}},
        {{0.0}, {{0.0, 0}}},
        {{0.0, 0.35}, {{0.0, 0}, {0.35, 1}}},
        {{0.0, 0.1, 0.5}, {{0.0, 0}, {0.3, 1}, {0.6, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        PublishRelay<int> taps;
        std::vector<std::pair<double, int>> fired;
        // The VirtualTime is shared by every case and keeps moving forward, so times are measured
        // from each case's own start.
        const double start = time.scheduler->now();
        auto sub = taps.asObservable().throttle(0.3, time.scheduler).subscribe([&](const int& i) {
            fired.emplace_back(time.scheduler->now() - start, i);
        });
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            time.scheduler->advanceTo(start + c.taps[i]);
            taps.accept(static_cast<int>(i));
        }
        // Far past any window, so a held tap has fired.
        time.advance(2.0);
        ASSERT_EQ(fired.size(), c.expected.size());
        for (std::size_t i = 0; i < fired.size(); ++i) {
            EXPECT_NEAR(fired[i].first, c.expected[i].first, 1e-9);
            EXPECT_EQ(fired[i].second, c.expected[i].second);
        }
        sub.dispose();
    }
}

TEST(Observable, OperatorsComposeInOrder) {
    VirtualTime time;
    PublishRelay<int> source;
    std::vector<std::string> seen;
    // 1..6 filtered to 2, 4, 6, mapped to "20", "40", "60"; take(2) keeps "20" and "40" and then
    // completes, and observeOn holds all three events until the scheduler runs.
    auto sub = source.asObservable()
                   .filter([](const int& v) { return v % 2 == 0; })
                   .map([](const int& v) { return std::to_string(v * 10); })
                   .take(2)
                   .observeOn(time.scheduler)
                   .subscribe([&](const std::string& s) { seen.push_back(s); }, {}, [&] { seen.push_back("done"); });
    for (int i = 1; i <= 6; ++i) source.accept(i);
    EXPECT_TRUE(seen.empty()) << "observeOn delivers only when the scheduler runs";
    time.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"20", "40", "done"}));
    sub.dispose();
}

TEST(Observable, IntervalTicksUntilDisposed) {
    VirtualTime time;
    std::vector<long> ticks;
    // Ticks at 1, 2 and 3 seconds carry 0, 1, 2; the advance after dispose adds none.
    auto sub = Observable<long>::interval(1.0, time.scheduler).subscribe([&](const long& n) { ticks.push_back(n); });
    time.advance(3.5);
    sub.dispose();
    time.advance(5);
    EXPECT_EQ(ticks, (std::vector<long>{0, 1, 2}));
}

TEST(Single, CompletesExactlyOnceEvenWhenProducerCallsTwice) {
    int outcomes = 0;
    // The second call to done must be dropped, so the subscriber sees only the first value, mapped
    // to 2.
    rx::Single<int> twice([](std::function<void(Result<int>)> done) {
        done(Result<int>(1));
        done(Result<int>(Error{"x", 1, "late"}));
        return rx::Disposable::empty();
    });
    twice.map([](const int& v) { return v + 1; }).subscribe([&](Result<int> r) {
        ++outcomes;
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.value(), 2);
    });
    EXPECT_EQ(outcomes, 1);
}

TEST(Single, TimeoutAndFlatMapCarryErrors) {
    VirtualTime time;
    std::optional<Result<std::string>> outcome;
    // The producer never answers, so the timeout fires at 5 seconds with its error, and flatMap
    // passes that error through without calling its function.
    rx::Single<int>::create([](auto) { return rx::Disposable::empty(); })
        .timeout(5, time.scheduler, Error{"test", 408, "timed out"})
        .flatMap([](const int& v) { return rx::Single<std::string>::just(std::to_string(v)); })
        .subscribe([&](Result<std::string> r) { outcome = r; });
    time.advance(4.9);
    EXPECT_FALSE(outcome);
    time.advance(0.2);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->error().code, 408);
}

TEST(Single, DisposedBeforeOutcomeNeverCalls) {
    VirtualTime time;
    bool called = false;
    // Disposing before the one-second delay ends cancels the outcome.
    auto sub = rx::Single<int>::just(1).delay(1, time.scheduler).subscribe([&](Result<int>) { called = true; });
    sub.dispose();
    time.advance(2);
    EXPECT_FALSE(called);
}
