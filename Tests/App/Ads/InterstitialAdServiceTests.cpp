/*
 * Tests InterstitialAdService: whether the rule's enable flag and interval allow a show, falling
 * back to a second ad unit, what follows a close or a failed presentation, consent, and the
 * streams of a released service. Each service reads rule through a closure that returns the
 * fixture's current value, so changing rule also affects services already made. lastTime and
 * setLastTime read and write the stored time of the last interstitial through UserDefaultService.
 */
#include "AdsTestFixture.h"
#include "Services/AdUnitIdentifiers.h"
#include "Services/InterstitialAdService.h"
#include "Services/UserDefaultService.h"

#include "Dispatch/Clock.h"

#include <QPushButton>
#include <QTest>

namespace {

class InterstitialAdServiceTest : public AdsTestFixture {
protected:
    void SetUp() override {
        AdsTestFixture::SetUp();
        // By default interstitials are enabled with a 60 s interval.
        rule.interstital.enable = true;
        rule.interstital.time = 60;
    }

    std::shared_ptr<InterstitialAdService> makeService() {
        return std::make_shared<InterstitialAdService>([this] { return rule; });
    }
    std::shared_ptr<StreamRecord> show(const std::shared_ptr<InterstitialAdService>& service) {
        return StreamRecord::subscribe(InterstitialAdService::showAdIfAllowedObservable(service, &window), bag);
    }
    std::int64_t lastTime() const { return UserDefaultService::shared().adsConfig().interstitialLastTime; }
    void setLastTime(std::int64_t value) { UserDefaultService::shared().setAdsConfig(AdsModel{value}); }

    AdsConfigModel rule;
    const std::string primary = AdUnitIdentifiers::interstitial();
    const std::string fallback = AdUnitIdentifiers::interstitialFallback();
};

}  // namespace

TEST_F(InterstitialAdServiceTest, ShowsOnlyWhenMoreThanTheIntervalHasPassed) {
    struct Case {
        bool enable;
        std::int64_t interval;
        std::int64_t sinceLast;  // -1: never shown (stored 0)
        bool shows;
    };
    // A show needs strictly more than the interval since the last one: 59 and 60 s do not show and
    // 61 s does. An interval of 0 needs at least 1 s. A stored 0 (never shown) always shows when
    // enabled, and a disabled rule never shows.
    const std::vector<Case> cases = {
        {true, 60, 59, false}, {true, 60, 60, false}, {true, 60, 61, true},  {true, 0, 0, false},
        {true, 0, 1, true},    {true, 60, -1, true},  {false, 0, 1000, false}, {false, 60, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enable " << c.enable << " time " << c.interval << " since " << c.sinceLast);
        MobileAds::shared().reset();
        logs.clear();
        rule.interstital = {c.enable, c.interval};
        const std::int64_t now = Clock::nowSeconds();
        // Stores 0 for "never shown", else the time sinceLast seconds before now.
        setLastTime(c.sinceLast < 0 ? 0 : now - c.sinceLast);
        const std::int64_t before = lastTime();
        auto service = makeService();
        auto result = show(service);
        time.advance(5);
        // A denied request completes without any value.
        EXPECT_TRUE(result->endedWith(c.shows ? std::vector<bool>{true} : std::vector<bool>{}));
        // The show request is made at now, and the stored time becomes now + 1 because the ad is
        // presented after the 1 s load.
        EXPECT_EQ(lastTime(), c.shows ? now + 1 : before);  // recorded at presentation, after the 1 s load
        EXPECT_EQ(loads(primary), c.shows ? 1 : 0);
        // The first line is logged on every request, with the time stored before it. The second
        // line, with the same times, is logged only when the request goes on to show.
        EXPECT_TRUE(logged("===> Current Time 1: " + std::to_string(now) + " - Last Time: " + std::to_string(before)));
        EXPECT_EQ(logged("===> Current Time 2: " + std::to_string(now) + " - Last Time: " + std::to_string(before)), c.shows);
        if (service->interstitialAd()) service->interstitialAd()->close();
        time.runUntilIdle();
    }
}

// The primary unit is loaded exactly once. The fallback is loaded only when the primary gives no
// ad, whether through an error or through no ad at all. The request shows only if one of the two
// delivers a real ad.
TEST_F(InterstitialAdServiceTest, FallsBackOnceAndOnlyARealAdCountsAsLoaded) {
    struct Case {
        const char* name;
        AdOutcome primaryOutcome;
        AdOutcome fallbackOutcome;
        bool shown;
        int fallbackLoads;
    };
    const std::vector<Case> cases = {
        {"primary gives an ad", AdOutcome::success(), AdOutcome::success(), true, 0},
        {"primary fails, fallback gives an ad", AdOutcome::failure({"Net", 1, "no fill"}), AdOutcome::success(), true, 1},
        {"primary gives nothing, fallback an ad", AdOutcome::nothing(), AdOutcome::success(), true, 1},
        {"both fail", AdOutcome::failure({"Net", 1, "no fill"}), AdOutcome::failure({"Net", 1, "no fill"}), false, 1},
        {"fallback gives nothing", AdOutcome::failure({"Net", 1, "no fill"}), AdOutcome::nothing(), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MobileAds::shared().reset();
        MobileAds::shared().setLoadDelay(1);
        MobileAds::shared().setOutcome(primary, c.primaryOutcome);
        MobileAds::shared().setOutcome(fallback, c.fallbackOutcome);
        setLastTime(0);
        auto service = makeService();
        auto result = show(service);
        // Half the 1 s load delay has passed, so no answer may have arrived yet.
        time.advance(0.5);
        EXPECT_TRUE(result->values.empty());  // still loading
        time.advance(5);
        EXPECT_TRUE(result->endedWith({c.shown}));
        EXPECT_EQ(loads(primary), 1);
        EXPECT_EQ(loads(fallback), c.fallbackLoads);
        // A failed show leaves the interval unused, so the next request may show at once.
        EXPECT_EQ(lastTime() != 0, c.shown);
        EXPECT_EQ(service->interstitialAd() != nullptr, c.shown);
        if (c.shown) {
            ASSERT_TRUE(service->interstitialAd()->isPresenting());
            service->interstitialAd()->close();
        }
        time.runUntilIdle();
    }
}

// Closing a shown ad starts the next load at once; that ad is held without being presented. 61 s
// later, past the 60 s interval, a show request answers true at once from the held ad, with no new
// load, and records the current time.
TEST_F(InterstitialAdServiceTest, AfterTheUserClosesAnAdTheNextIsLoadedAndShownWithoutWaitingForALoad) {
    setLastTime(0);
    auto service = makeService();
    show(service);
    time.advance(2);
    auto shown = service->interstitialAd();
    ASSERT_TRUE(shown && shown->isPresenting());
    EXPECT_EQ(loads(primary), 1);

    // Clicking the overlay's close button goes through the user's dismissal path.
    QTest::mouseClick(shown->overlay()->closeButton(), Qt::LeftButton);
    time.runUntilIdle();
    EXPECT_TRUE(logged("Interstitial Ad did dismiss full screen content."));
    EXPECT_EQ(service->interstitialAd(), nullptr);
    EXPECT_EQ(loads(primary), 2);  // preloading at once
    time.advance(2);
    auto next = service->interstitialAd();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isPresenting());

    time.advance(61);
    const std::int64_t now = Clock::nowSeconds();
    auto result = show(service);
    EXPECT_TRUE(result->endedWith({true}));  // at once, no load
    EXPECT_TRUE(next->isPresenting());
    EXPECT_EQ(loads(primary), 2);
    EXPECT_EQ(lastTime(), now);
}

// A failed presentation still answers true, drops the ad and starts a second load. The time
// recorded when it was shown stays, so a request 4 s later, inside the 60 s interval, ends without
// a value even though an ad is held.
TEST_F(InterstitialAdServiceTest, AFailedPresentationDropsTheAdPreloadsAndKeepsTheRecordedTime) {
    MobileAds::shared().enqueueOutcomes(primary, {AdOutcome::failsToPresent({"Net", 3, "busy"})});
    setLastTime(0);
    auto service = makeService();
    const std::int64_t shownAt = Clock::nowSeconds() + 1;  // after the 1 s load
    auto result = show(service);
    time.advance(2);
    EXPECT_TRUE(result->endedWith({true}));
    EXPECT_TRUE(logged("Interstitial Ad did fail to present full screen content."));
    EXPECT_EQ(loads(primary), 2);
    EXPECT_EQ(lastTime(), shownAt);
    time.advance(2);
    EXPECT_TRUE(service->interstitialAd());
    auto tooSoon = show(service);
    time.advance(1);
    EXPECT_TRUE(tooSoon->endedWith({}));
}

// With no answer and with a declined answer alike, show and preload complete without a value, a
// direct load ends with false, no request reaches the network and the stored time stays 0.
TEST_F(InterstitialAdServiceTest, NothingIsLoadedOrShownWithoutConsent) {
    for (auto answer : {ConsentInformation::Answer::none, ConsentInformation::Answer::declined}) {
        SCOPED_TRACE(int(answer));
        ConsentInformation::shared().storeAnswer(answer);
        setLastTime(0);
        auto service = makeService();
        auto shown = show(service);
        auto preloaded = StreamRecord::subscribe(InterstitialAdService::preloadAdObservable(service), bag);
        auto loaded = StreamRecord::subscribe(InterstitialAdService::loadAdObservable(service, primary), bag);
        time.advance(5);
        EXPECT_TRUE(shown->endedWith({}));
        EXPECT_TRUE(preloaded->endedWith({}));
        EXPECT_TRUE(loaded->endedWith({false}));
        EXPECT_TRUE(MobileAds::shared().loadRequests().empty());
        EXPECT_EQ(lastTime(), 0);
    }
}

// The load and preload streams were started before the service was released, and the show stream
// was started after it. All three end without a value instead of staying open.
TEST_F(InterstitialAdServiceTest, StreamsOfAServiceThatIsGoneEndWithoutAValue) {
    auto service = makeService();
    auto load = StreamRecord::subscribe(InterstitialAdService::loadAdObservable(service, primary), bag);
    auto preload = StreamRecord::subscribe(InterstitialAdService::preloadAdObservable(service), bag);
    service.reset();  // gone while the loads run
    auto show = StreamRecord::subscribe(InterstitialAdService::showAdIfAllowedObservable(service, &window), bag);
    time.advance(5);
    EXPECT_TRUE(load->endedWith({}));
    EXPECT_TRUE(preload->endedWith({}));
    EXPECT_TRUE(show->endedWith({}));
}
