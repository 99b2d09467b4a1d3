/*
 * Tests AppOpenAdService against the scripted ad network and virtual time. It covers how a held
 * ad's age decides between showing at once and loading a new one, and that every show request
 * answers with exactly one value and then completes. It also covers consent, the effects of a
 * close or a failed presentation (the tab bar from the delegate, the next preload), the
 * presentation timeout, and weak holding of the delegate and the service. show subscribes to
 * showAdIfAvailableObservable in the fixture's bag. preloadAndWait loads an ad and lets the 1 s
 * scripted delay pass.
 */
#include "AdsTestFixture.h"
#include "Services/AdUnitIdentifiers.h"
#include "Services/AppOpenAdService.h"

#include <QObject>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for the launch screen: counts how often the tab bar is brought in from it.
struct FakeLaunchScreen : QObject, AppOpenAdServiceDelegate {
    int tabbarPresentations = 0;
    // Counts how often the service asks its delegate to bring in the tab bar.
    void presentTabbarFromAdService() override { ++tabbarPresentations; }
};

class AppOpenAdServiceTest : public AdsTestFixture {
public:
    std::shared_ptr<StreamRecord> show() {
        return StreamRecord::subscribe(AppOpenAdService::showAdIfAvailableObservable(service), bag);
    }
    // A held ad, loaded at the current time.
    void preloadAndWait() {
        service->preloadAd();
        // Covers the 1 s load delay set in the fixture's SetUp.
        time.advance(1);
        ASSERT_TRUE(service->appOpenAd());
    }

    std::shared_ptr<AppOpenAdService> service = std::make_shared<AppOpenAdService>();
    const std::string unit = AdUnitIdentifiers::appOpen();
};

}  // namespace

TEST_F(AppOpenAdServiceTest, AHeldAdIsShownWhileItIsYoungerThanFourHours) {
    struct Case {
        double age;
        bool shownAtOnce;
    };
    // The boundary of four hours is 4 × 3600 = 14400 s. At 14399 s the held ad is still shown; at
    // 14400 s it counts as stale.
    for (auto c : {Case{14399, true}, Case{14400, false}}) {
        SCOPED_TRACE(c.age);
        // Each case gets a new service, a reset network and empty logs, so load counts start at
        // zero and an earlier case's lines cannot satisfy logged.
        service = std::make_shared<AppOpenAdService>();
        MobileAds::shared().reset();
        MobileAds::shared().setLoadDelay(1);
        logs.clear();
        preloadAndWait();
        EXPECT_TRUE(logged("Preload App Open: successfully."));
        auto first = service->appOpenAd();
        // The ad was loaded at the current time, so this advance makes it exactly c.age seconds
        // old when the show is asked for.
        time.advance(c.age);

        auto result = show();
        if (c.shownAtOnce) {
            EXPECT_TRUE(result->endedWith({true}));
            EXPECT_TRUE(logged("App open ad will be displayed."));
            EXPECT_EQ(service->appOpenAd(), first);
            EXPECT_EQ(MobileAds::shared().loadCount(unit), 1);
        } else {
            EXPECT_TRUE(result->values.empty());
            EXPECT_TRUE(logged("App open ad is not ready yet."));
            EXPECT_TRUE(logged("Start preloading app open ad."));
            EXPECT_EQ(service->appOpenAd(), first);  // the stale ad stays held during the new load
            time.advance(1);
            EXPECT_TRUE(result->endedWith({true}));
            EXPECT_TRUE(logged("Ad preloaded successfully."));
            EXPECT_NE(service->appOpenAd(), first);
            EXPECT_EQ(MobileAds::shared().loadCount(unit), 2);
        }
        // Both branches end with an ad being shown.
        EXPECT_TRUE(service->isShowingAd());
        // Lets the presentation finish, then closes the ad so the next case starts with nothing on
        // screen.
        time.runUntilIdle();
        ASSERT_TRUE(service->appOpenAd()->overlay());
        EXPECT_TRUE(service->appOpenAd()->overlay()->isVisible());
        service->appOpenAd()->close();
        time.runUntilIdle();
    }
}

// Each case arranges a state and then makes one show request. After 3 s, long enough for a 1 s
// load, the stream must have ended with the expected single value and logged the expected line.
// After another 100 s it must be unchanged, which shows the answer came exactly once.
TEST_F(AppOpenAdServiceTest, EveryShowRequestAnswersExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void(AppOpenAdServiceTest&)> arrange;
        std::vector<bool> expected;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"fresh ad held", [](AppOpenAdServiceTest& t) { t.preloadAndWait(); }, {true}, "App open ad will be displayed."},
        {"nothing held, load succeeds", [](AppOpenAdServiceTest&) {}, {true}, "Ad preloaded successfully."},
        {"nothing held, load fails",
         [](AppOpenAdServiceTest&) { MobileAds::shared().setOutcome(AdUnitIdentifiers::appOpen(), AdOutcome::failure({"Net", 1, "no fill"})); },
         {false}, "Failed to preload ad: no fill"},
        {"nothing held, neither ad nor error",
         [](AppOpenAdServiceTest&) { MobileAds::shared().setOutcome(AdUnitIdentifiers::appOpen(), AdOutcome::nothing()); },
         {false}, "Failed to preload ad: No ad was returned"},
        {"a load is running",
         [](AppOpenAdServiceTest& t) { t.service->preloadAd(); },
         {false}, "Failed to preload ad: Ad is already loading or available"},
        {"an ad is on screen",
         [](AppOpenAdServiceTest& t) {
             // The first show puts the ad on screen; the case's own show then arrives while it is
             // showing and answers false.
             t.preloadAndWait();
             t.show();
         },
         {false}, "App open ad will be displayed."},
        {"no consent",
         [](AppOpenAdServiceTest& t) {
             // Consent is withdrawn after an ad is already held, so the held ad is not shown
             // either.
             t.preloadAndWait();
             ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::declined);
         },
         {false}, "Failed to preload ad: Ads may not be requested without consent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The network, consent, service and logs are all reset so every case starts from the same
        // state.
        MobileAds::shared().reset();
        MobileAds::shared().setLoadDelay(1);
        ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
        service = std::make_shared<AppOpenAdService>();
        logs.clear();
        c.arrange(*this);
        auto result = show();
        time.advance(3);
        EXPECT_TRUE(result->endedWith(c.expected));
        EXPECT_TRUE(logged(c.line));
        time.advance(100);
        EXPECT_TRUE(result->endedWith(c.expected));
        // Closes any ad left on screen so it cannot affect the next case.
        if (service->appOpenAd()) service->appOpenAd()->close();
        time.runUntilIdle();
    }
}

// With consent declined before preloading, no load request ever reaches the network, and the show
// answers false.
TEST_F(AppOpenAdServiceTest, WithoutConsentNoAdIsRequestedOrShown) {
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::declined);
    service->preloadAd();
    auto result = show();
    time.advance(5);
    EXPECT_TRUE(result->endedWith({false}));
    EXPECT_TRUE(MobileAds::shared().loadRequests().empty());
    EXPECT_FALSE(service->isLoadingAd());
    EXPECT_FALSE(service->isShowingAd());
    EXPECT_TRUE(logged("Preload App Open: Failed to preload ad: Ads may not be requested without consent"));
}

// Closing the ad logs the dismissal and then starts the next preload, in that order. The delegate
// is called once and then cleared, and the next ad is held 1 s later.
TEST_F(AppOpenAdServiceTest, ClosingTheAdBringsInTheTabbarOnceAndLoadsTheNextAd) {
    FakeLaunchScreen screen;
    service->setAppOpenAdServiceDelegate(&screen);
    preloadAndWait();
    show();
    time.runUntilIdle();
    auto ad = service->appOpenAd();
    ASSERT_TRUE(ad && ad->overlay());
    logs.clear();

    // Closing through the overlay's close button goes through the same path as a user's tap.
    QTest::mouseClick(ad->overlay()->closeButton(), Qt::LeftButton);
    time.runUntilIdle();
    EXPECT_EQ(logs, (std::vector<std::string>{"App open ad was dismissed.", "Start preloading app open ad."}));
    EXPECT_FALSE(service->isShowingAd());
    EXPECT_EQ(service->appOpenAd(), nullptr);
    EXPECT_EQ(screen.tabbarPresentations, 1);
    EXPECT_EQ(service->appOpenAdServiceDelegate(), nullptr);
    time.advance(1);
    EXPECT_TRUE(service->appOpenAd());

    // The delegate was cleared after the first call, so this call reaches no screen and the count
    // stays at 1.
    service->presentTabbar();  // the presenting screen was cleared by the first
    EXPECT_EQ(screen.tabbarPresentations, 1);
}

// The scripted presentation failure applies to the first load of the unit. The show still answers
// true, and the failure is then handled like a dismissal: the tab bar is brought in once and a
// second load is counted.
TEST_F(AppOpenAdServiceTest, AFailedPresentationIsHandledLikeADismissal) {
    FakeLaunchScreen screen;
    service->setAppOpenAdServiceDelegate(&screen);
    MobileAds::shared().enqueueOutcomes(unit, {AdOutcome::failsToPresent({"Net", 5, "busy"})});
    preloadAndWait();
    auto result = show();
    time.runUntilIdle();
    EXPECT_TRUE(result->endedWith({true}));
    EXPECT_TRUE(logged("App open ad failed to present with error: busy"));
    EXPECT_FALSE(service->isShowingAd());
    EXPECT_EQ(screen.tabbarPresentations, 1);
    EXPECT_EQ(MobileAds::shared().loadCount(unit), 2);
}

// The ad never finishes presenting. One second before presentationTimeout it still counts as
// showing, and a second show request answers false at once. At the timeout it is logged as failed,
// and 1 s later the reload lands, so a new show answers true at once.
TEST_F(AppOpenAdServiceTest, APresentationThatNeverEndsCountsAsFailedAfterAMinute) {
    MobileAds::shared().enqueueOutcomes(unit, {AdOutcome::stallsOnPresent()});
    preloadAndWait();
    show();
    time.advance(AppOpenAdService::presentationTimeout - 1);
    EXPECT_TRUE(service->isShowingAd());
    auto again = show();
    EXPECT_TRUE(again->endedWith({false}));

    time.advance(1);
    EXPECT_FALSE(service->isShowingAd());
    EXPECT_TRUE(logged("App open ad failed to present with error: The ad did not finish presenting in time"));
    time.advance(1);
    EXPECT_TRUE(service->appOpenAd());  // the next one is loaded
    EXPECT_TRUE(show()->endedWith({true}));
}

// The user keeps the old ad open past the timeout, and a successor is loaded in the meantime. A
// late close of the old ad must neither replace the successor nor log a dismissal.
TEST_F(AppOpenAdServiceTest, ALateCloseOfAnAdGivenUpOnKeepsItsSuccessor) {
    preloadAndWait();
    show();
    time.runUntilIdle();
    auto lingering = service->appOpenAd();  // the user keeps looking at it
    time.advance(AppOpenAdService::presentationTimeout + 1);
    EXPECT_FALSE(service->isShowingAd());
    auto successor = service->appOpenAd();
    ASSERT_TRUE(successor);
    ASSERT_NE(successor, lingering);

    lingering->close();
    time.runUntilIdle();
    EXPECT_EQ(service->appOpenAd(), successor);
    EXPECT_FALSE(logged("App open ad was dismissed."));
}

// The delegate is held weakly: once the screen is destroyed the getter reads null, and
// presentTabbar does nothing.
TEST_F(AppOpenAdServiceTest, PresentingScreenIsHeldWeakly) {
    {
        FakeLaunchScreen screen;
        service->setAppOpenAdServiceDelegate(&screen);
        EXPECT_EQ(service->appOpenAdServiceDelegate(), &screen);
    }
    EXPECT_EQ(service->appOpenAdServiceDelegate(), nullptr);
    service->presentTabbar();  // nothing to present from: no crash, nothing happens
}

TEST_F(AppOpenAdServiceTest, AShowRequestWithoutAServiceAnswersFalse) {
    // An empty service pointer answers false at once.
    auto result = StreamRecord::subscribe(AppOpenAdService::showAdIfAvailableObservable({}), bag);
    EXPECT_TRUE(result->endedWith({false}));

    // The request is still waiting for its 1 s load when the last owner of the service is
    // released; it then ends with false instead of staying open.
    auto pending = show();  // loading when the service goes away
    service.reset();
    time.advance(5);
    EXPECT_TRUE(pending->endedWith({false}));
}
