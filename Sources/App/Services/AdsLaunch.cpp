#include "AdsLaunch.h"

#include "Ads/MobileAds.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Services/AppOpenAdService.h"
#include "Services/GoogleMobileAdsConsentManager.h"

#include <QWidget>

namespace {
bool startCalled = false;
}  // namespace

void AdsLaunch::gatherConsentAndStartAds(QWidget* presenter) {
    auto& consent = GoogleMobileAdsConsentManager::shared();
    consent.gatherConsent(presenter, [](std::optional<Error> error) {
        if (error) oxulog::line("Error: " + error->message);
        if (GoogleMobileAdsConsentManager::shared().canRequestAds()) startMobileAds();
    });
    // Consent given at an earlier run: no need to wait for the update.
    if (consent.canRequestAds()) startMobileAds();
}

void AdsLaunch::startMobileAds() {
    dispatchMain([] {
        if (startCalled) return;
        startCalled = true;
        MobileAds::shared().start();
        dispatchMain([] { AppOpenAdService::shared().preloadAd(); });
    });
}

void AdsLaunch::reset() { startCalled = false; }
