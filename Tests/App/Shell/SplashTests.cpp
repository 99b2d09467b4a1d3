/*
 * Tests the splash screen: its countdown text, the single hand-over to the tab bar once both the
 * countdown and the consent update are done, and starting the ad network. SplashHarness resets the
 * shared ads and consent state on entry and exit, puts consent in a not-required test mode that
 * answers after a given delay, and makes the splash the window's root. VirtualTime drives the
 * clock, so each step lands at a known second.
 */
#include "ShellFixture.h"

#include "Ads/MobileAds.h"
#include "Consent/ConsentInformation.h"
#include "Services/AppOpenAdService.h"
#include "Views/Root/SplashViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "VirtualTime.h"

namespace {
// Consent that is not required here and answers after `delay` seconds; the splash as the
// window's root.
struct SplashHarness {
    // Built by the member initialiser, before the constructor body resets the shared state; it
    // becomes the root only at the end of that body.
    SplashViewController* splash = new SplashViewController();
    explicit SplashHarness(ui::Window* window, double consentDelay) {
        MobileAds::shared().reset();
        ConsentInformation::shared().reset();
        ConsentInformation::TestMode mode;
        mode.required = false;
        mode.updateDelay = consentDelay;
        ConsentInformation::shared().setTestMode(mode);
        nav::setRootViewController(window, splash);
    }
    // Resetting again on exit keeps the consent test mode and the ads state out of the next test.
    ~SplashHarness() {
        MobileAds::shared().reset();
        ConsentInformation::shared().reset();
    }
};

// nullptr while the root is still the splash or anything other than a tab bar.
TabbarViewController* rootTabbar(QWidget* window) {
    return qobject_cast<TabbarViewController*>(nav::rootViewController(window));
}
}  // namespace

class Splash : public ShellFixture {};

TEST_F(Splash, CountsDownFromFiveToDoneAtOneSecondSteps) {
    VirtualTime time;
    // Consent answers only after 100 s, so no hand-over cuts into the countdown.
    SplashHarness h(window, 100);
    const char* expected[] = {"App is done loading in: 5", "App is done loading in: 4", "App is done loading in: 3",
                              "App is done loading in: 2", "App is done loading in: 1", "Done."};
    for (const char* text : expected) {
        EXPECT_EQ(h.splash->splashScreenLabel->text(), QString::fromUtf8(text));
        time.advance(1.0);
    }
    // After six one-second steps the counter rests at 0, and the text stays "Done." even 10 s
    // later.
    EXPECT_EQ(h.splash->secondsRemaining, 0);
    time.advance(10);
    EXPECT_EQ(h.splash->splashScreenLabel->text(), QStringLiteral("Done."));
}

TEST_F(Splash, HandsOverOnceWhenBothCountdownAndConsentAreDoneWhicheverEndsLast) {
    struct Case {
        const char* name;
        double consentDelay;
        double handOverAt;
    };
    // In the first case consent ends at 0.3 s and the countdown at 5 s; in the second consent ends
    // at 7 s, after the countdown. Either way nothing has happened 0.01 s before the later end,
    // and 0.3 s after it the splash has handed over.
    for (auto c : {Case{"consent first, no ad ever shown", 0.3, 5.0}, Case{"consent after the countdown", 7.0, 7.0}}) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        SplashHarness h(window, c.consentDelay);
        time.advance(c.handOverAt - 0.01);
        EXPECT_FALSE(h.splash->hasHandedOver());
        EXPECT_EQ(rootTabbar(window), nullptr);
        time.advance(0.01 + 0.3);
        EXPECT_TRUE(h.splash->hasHandedOver());
        // One more event pass applies the root change before the root is read.
        QCoreApplication::processEvents();
        EXPECT_NE(rootTabbar(window), nullptr);
        EXPECT_EQ(AppOpenAdService::shared().appOpenAdServiceDelegate(), nullptr);
        // The ad service's own hand-over later changes nothing.
        auto* tabbar = rootTabbar(window);
        // A late presentTabbar from the ad service must leave the same tab bar as root.
        AppOpenAdService::shared().presentTabbar();
        time.advance(1);
        EXPECT_EQ(rootTabbar(window), tabbar);
        // Replacing the root and flushing deferred deletes removes the tab bar before the next
        // case builds its splash.
        nav::setRootViewController(window, new nav::ViewController());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Splash, TheAdNetworkStartsOnceAndPreloadsTheAppOpenAd) {
    VirtualTime time;
    SplashHarness h(window, 0.3);
    // With a granted answer stored, one startMobileAds call must start the network exactly once.
    ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
    h.splash->startMobileAds();
    time.advance(2);
    EXPECT_TRUE(h.splash->isMobileAdsStartCalled);
    EXPECT_EQ(MobileAds::shared().startCount(), 1);
    // The shared service may still hold an ad from an earlier test; either way it was asked.
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& line) {
        // rfind at position 0 works as a prefix test, so each line only has to begin with one of
        // the two messages.
        return line.rfind("Start preloading app open ad.", 0) == 0 || line.rfind("Preload App Open", 0) == 0;
    }));
}
