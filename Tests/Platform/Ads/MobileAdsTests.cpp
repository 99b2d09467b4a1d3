/*
 * These tests cover the MobileAds singleton, whose loads are scripted per ad unit. A queue of
 * outcomes is used first, then a standing outcome, and each one is delivered after a set load
 * delay on virtual time. Loaded ads present into a QWidget as an AdOverlayView and report to a
 * FullScreenContentDelegate. The RecordingAdDelegate used here lets each test compare the whole
 * callback sequence. The singleton is reset around every test so outcomes, counters and delays do
 * not carry over.
 */
#include "Ads/AdOverlayView.h"
#include "Ads/MobileAds.h"
#include "RecordingAdDelegate.h"
#include "Screenshots.h"
#include "VirtualTime.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class MobileAdsTest : public ::testing::Test {
protected:
    void SetUp() override { MobileAds::shared().reset(); }
    void TearDown() override { MobileAds::shared().reset(); }

    // The ad one load of the unit gives, once virtual time has run the load.
    std::shared_ptr<AppOpenAd> loadedAppOpenAd(const std::string& unit) {
        std::shared_ptr<AppOpenAd> ad;
        // The ad stays null when the scripted outcome gives no ad. Any error is dropped, so
        // callers assert on the pointer.
        ads.loadAppOpenAd(unit, AdRequest{}, [&](std::shared_ptr<AppOpenAd> loaded, std::optional<Error>) { ad = loaded; });
        time.runUntilIdle();
        return ad;
    }
    std::shared_ptr<InterstitialAd> loadedInterstitialAd(const std::string& unit) {
        std::shared_ptr<InterstitialAd> ad;
        ads.loadInterstitialAd(unit, AdRequest{}, [&](std::shared_ptr<InterstitialAd> loaded, std::optional<Error>) { ad = loaded; });
        time.runUntilIdle();
        return ad;
    }

    VirtualTime time;
    MobileAds& ads = MobileAds::shared();
};

struct LoadResult {
    int calls = 0;
    bool hasAd = false;
    std::optional<Error> error;
};

}  // namespace

TEST_F(MobileAdsTest, EachLoadCompletesOnceAfterTheDelayWithItsScriptedOutcome) {
    struct Case {
        const char* name;
        AdOutcome outcome;
        bool hasAd;
        bool hasError;
    };
    const std::vector<Case> cases = {
        {"ad", AdOutcome::success(), true, false},
        {"error", AdOutcome::failure({"Net", 7, "offline"}), false, true},
        {"neither", AdOutcome::nothing(), false, false},
    };
    // Worked timing with a delay of 2: after 1.9 units no callback has run. Another 0.2 brings the
    // total to 2.1, which passes the delay, so exactly one call has run. A further 10 units must
    // not add a second call.
    ads.setLoadDelay(2);
    for (const auto& c : cases) {
        for (bool appOpen : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (appOpen ? " app-open" : " interstitial"));
            // The unit name is per case, and the same unit is reused by both ad kinds. This works
            // because setOutcome sets a standing outcome rather than a one-shot one.
            const std::string unit = std::string("unit-") + c.name;
            ads.setOutcome(unit, c.outcome);
            LoadResult result;
            // record takes the base FullScreenAd pointer, so this one lambda fits both the
            // app-open and the interstitial load calls.
            auto record = [&result](std::shared_ptr<FullScreenAd> ad, std::optional<Error> error) {
                ++result.calls;
                result.hasAd = ad != nullptr;
                result.error = error;
            };
            if (appOpen) ads.loadAppOpenAd(unit, AdRequest{}, record);
            else ads.loadInterstitialAd(unit, AdRequest{}, record);
            // Virtual time only runs when advanced, so nothing completes inside the load call
            // itself.
            time.advance(1.9);
            EXPECT_EQ(result.calls, 0);
            time.advance(0.2);
            EXPECT_EQ(result.calls, 1);
            EXPECT_EQ(result.hasAd, c.hasAd);
            EXPECT_EQ(result.error.has_value(), c.hasError);
            time.advance(10);
            EXPECT_EQ(result.calls, 1);
        }
    }
}

TEST_F(MobileAdsTest, QueuedOutcomesComeFirstThenTheStandingOneAndEveryLoadIsLogged) {
    // Even with zero delay the load completes through virtual time, so each iteration runs it
    // until idle.
    ads.setLoadDelay(0);
    ads.setOutcome("u", AdOutcome::failure({"Net", 1, "standing"}));
    // Queued outcomes are used in order before the standing one. Trace: load 1 gives success
    // ("ad"), load 2 gives nothing ("neither"), and load 3 finds the queue empty and falls back to
    // the standing failure ("standing").
    ads.enqueueOutcomes("u", {AdOutcome::success(), AdOutcome::nothing()});
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        ads.loadInterstitialAd("u", AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<Error> error) {
            seen.push_back(ad ? "ad" : error ? error->message : "neither");
        });
        time.runUntilIdle();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ad", "neither", "standing"}));
    // Every load is counted per unit, including failed ones. A unit that was never loaded counts
    // 0.
    EXPECT_EQ(ads.loadCount("u"), 3);
    EXPECT_EQ(ads.loadCount("other"), 0);
}

TEST_F(MobileAdsTest, StartsOnlyOnceButAnswersEveryStartCall) {
    int completions = 0;
    // Both calls are made before virtual time runs. The start itself happens once, but each
    // completion is still called.
    ads.start([&] { ++completions; });
    ads.start([&] { ++completions; });
    time.runUntilIdle();
    EXPECT_TRUE(ads.isStarted());
    EXPECT_EQ(ads.startCount(), 1);
    EXPECT_EQ(completions, 2);
}

TEST_F(MobileAdsTest, EveryPresentationEndsInExactlyOneOfDismissedOrFailed) {
    QWidget window;
    window.resize(400, 700);
    window.show();
    struct Case {
        const char* name;
        AdOutcome outcome;
        bool userCloses;
        bool presentTwice;
        std::vector<std::string> expected;
    };
    // Expected sequences per case. A failed presentation gives a single failure event. A stalled
    // one gives no events at all, even after closing. Presenting a second time while already shown
    // inserts a failure between impression and dismissed, and the first presentation goes on to
    // its dismissal.
    const std::vector<Case> cases = {
        {"shown and closed", AdOutcome::success(), true, false, {"willPresent", "impression", "dismissed"}},
        {"fails", AdOutcome::failsToPresent({"Net", 9, "broken"}), true, false, {"failed: broken"}},
        {"stalls", AdOutcome::stallsOnPresent(), true, false, {}},
        {"presented twice", AdOutcome::success(), true, true,
         {"willPresent", "impression", "failed: The ad has already been shown.", "dismissed"}},
    };
    ads.setLoadDelay(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ads.setOutcome(c.name, c.outcome);
        std::shared_ptr<InterstitialAd> ad = loadedInterstitialAd(c.name);
        ASSERT_TRUE(ad);
        auto delegate = std::make_shared<RecordingAdDelegate>();
        ad->setFullScreenContentDelegate(delegate);
        ad->present(&window);
        // The second present comes before virtual time runs, so it meets an ad that is already
        // presenting.
        if (c.presentTwice) ad->present(&window);
        time.runUntilIdle();
        if (c.userCloses) ad->close();
        ad->close();  // a second close changes nothing
        time.runUntilIdle();
        EXPECT_EQ(delegate->events, c.expected);
    }
}

TEST_F(MobileAdsTest, PresentingWithNoWindowFails) {
    ads.setLoadDelay(0);
    std::shared_ptr<AppOpenAd> ad = loadedAppOpenAd("u");
    ASSERT_TRUE(ad);
    auto delegate = std::make_shared<RecordingAdDelegate>();
    ad->setFullScreenContentDelegate(delegate);
    // With no window argument there is nothing to present into, so only the failure event is
    // recorded.
    ad->present();
    time.runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"failed: There is no window to present the ad in."}));
}

TEST_F(MobileAdsTest, OverlayCoversTheWindowFollowsItsSizeAndClosesWithItsButton) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("host"));
    window.resize(393, 760);
    window.show();
    // Waiting for the window to be exposed makes its rect final before the overlay geometry is
    // compared with it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ads.setLoadDelay(0);
    std::shared_ptr<AppOpenAd> ad = loadedAppOpenAd("u");
    ASSERT_TRUE(ad);
    auto delegate = std::make_shared<RecordingAdDelegate>();
    ad->setFullScreenContentDelegate(delegate);
    ad->present(&window);
    time.runUntilIdle();

    AdOverlayView* overlay = ad->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    // The overlay fills the whole window. After a resize and one pass of event processing, it
    // follows the new size.
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_FALSE(ad->creative().headline.isEmpty());
    window.resize(500, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), window.rect());

    if (screenshotsWanted()) {
        // Every house creative, one after the other, over a phone-sized window.
        window.resize(393, 760);
        for (std::size_t i = 0; i < AdCreative::all().size(); ++i) {
            // The first shot reuses the ad already on screen. Each later one loads, presents and
            // closes a fresh ad for the same unit, so the number of screenshots matches
            // AdCreative::all().
            std::shared_ptr<AppOpenAd> shot = i == 0 ? ad : loadedAppOpenAd("u");
            if (shot != ad) shot->present(&window);
            QCoreApplication::processEvents();
            saveScreenshot(window.grab().toImage(), QStringLiteral("ad-overlay-%1").arg(i + 1));
            if (shot != ad) shot->close();
            time.runUntilIdle();
        }
    }

    // The QPointer becomes null when the overlay is deleted, which shows that clicking close also
    // destroyed it.
    QPointer<AdOverlayView> watch(overlay);
    QTest::mouseClick(overlay->closeButton(), Qt::LeftButton);
    time.runUntilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(ad->isPresenting());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willPresent", "impression", "dismissed"}));
}

TEST_F(MobileAdsTest, ClosingTheWindowUnderAnAdEndsThePresentationAsDismissed) {
    auto window = std::make_unique<QWidget>();
    window->show();
    ads.setLoadDelay(0);
    std::shared_ptr<InterstitialAd> ad = loadedInterstitialAd("u");
    auto delegate = std::make_shared<RecordingAdDelegate>();
    ad->setFullScreenContentDelegate(delegate);
    ad->present(window.get());
    // The window is destroyed while the ad is still on it. After virtual time runs, the
    // presentation must end as an ordinary dismissal, not a failure.
    window.reset();
    time.runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willPresent", "impression", "dismissed"}));
}
