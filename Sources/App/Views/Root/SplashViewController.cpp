/*
 * Runs the splash: viewDidLoad registers with the app-open ad service, starts a one-second
 * countdown and asks for ad consent. handOverToTabbar waits for two things, consentDone set in
 * consentGathered and secondsRemaining reaching 0 in decrementCounter, and whichever finishes last
 * calls it; the ad service may call it sooner through presentTabbarFromAdService. handedOver makes
 * the hand-over happen once.
 */
#include "SplashViewController.h"

#include "Ads/MobileAds.h"
#include "DismissAndReplaceRoot.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Services/AppOpenAdService.h"
#include "Services/GoogleMobileAdsConsentManager.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"

namespace {
QString countdownText(int seconds) { return QStringLiteral("App is done loading in: ") + QString::number(seconds); }
}  // namespace

SplashViewController::SplashViewController(QWidget* parent) : ui::ViewController(parent) {
    // The one label the launch screen's layout carries.
    auto* label = new ui::Label(this);
    label->setTextColor(AppColor::primaryText);
    label->setFont(appFont(16, FontWeight::regular));
    label->setAlignment(Qt::AlignCenter);
    ui::layout(label).center().equalTo(this);
    splashScreenLabel = label;
    setBackgroundColor(AppColor::screenBackground);
}

SplashViewController::~SplashViewController() {
    // Clears the ad service's delegate only if it still points here, so a newer delegate is left
    // in place.
    if (AppOpenAdService::shared().appOpenAdServiceDelegate() == this)
        AppOpenAdService::shared().setAppOpenAdServiceDelegate(nullptr);
}

void SplashViewController::viewDidLoad() {
    AppOpenAdService::shared().setAppOpenAdServiceDelegate(this);
    startCountdown();
    GoogleMobileAdsConsentManager::shared().gatherConsent(this, whileAlive(this, [this](std::optional<Error> error) {
        consentGathered(std::move(error));
    }));
    // Consent may already allow ads before gathering ends; startMobileAds ignores any second
    // start.
    if (GoogleMobileAdsConsentManager::shared().canRequestAds()) startMobileAds();
}

void SplashViewController::startCountdown() {
    splashScreenLabel->setText(countdownText(secondsRemaining));
    scheduleCountdownTick();
}

// A repeating 1 s timer: each tick schedules the next until the count reaches 0.
void SplashViewController::scheduleCountdownTick() {
    // Setting the SerialDisposable each tick keeps one pending timer at a time.
    countdownTimer.set(dispatchMainAfter(1.0, this, [this] {
        decrementCounter();
        if (secondsRemaining > 0) scheduleCountdownTick();
    }));
}

void SplashViewController::decrementCounter() {
    secondsRemaining -= 1;
    if (secondsRemaining > 0) {
        splashScreenLabel->setText(countdownText(secondsRemaining));
        return;
    }
    splashScreenLabel->setText(QStringLiteral("Done."));
    countdownTimer.set(rx::Disposable::empty());
    // Consent that finished during the countdown leaves the hand-over to this moment: without
    // an ad the app-open service would never bring the tab bar in.
    if (consentDone) handOverToTabbar();
}

void SplashViewController::startMobileAds() {
    dispatchMain(this, [this] {
        // Checked inside the main-thread block, so calls from both viewDidLoad and consentGathered
        // start the ad network at most once.
        if (isMobileAdsStartCalled) return;
        isMobileAdsStartCalled = true;
        MobileAds::shared().start();
        dispatchMain([] { AppOpenAdService::shared().preloadAd(); });
    });
}

void SplashViewController::consentGathered(std::optional<Error> error) {
    if (error) oxulog::line("Error: " + error->message);
    consentDone = true;
    if (GoogleMobileAdsConsentManager::shared().canRequestAds()) startMobileAds();
    // If the countdown has already ended, consent finishes last and hands over now; otherwise
    // decrementCounter does it when the count reaches 0.
    if (secondsRemaining < 1) handOverToTabbar();
}

void SplashViewController::presentTabbarFromAdService() { handOverToTabbar(); }

void SplashViewController::handOverToTabbar() {
    if (handedOver) return;
    handedOver = true;
    if (AppOpenAdService::shared().appOpenAdServiceDelegate() == this)
        AppOpenAdService::shared().setAppOpenAdServiceDelegate(nullptr);
    auto* tabbar = new TabbarViewController();
    QPointer<TabbarViewController> presented(tabbar);
    present(tabbar, true, whileAlive(this, [this, presented] {
        if (presented) dismissAndReplaceRoot(this, presented);
    }));
}
