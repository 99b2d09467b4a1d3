#include "AdsLaunch.h"

#include "Ads/MobileAds.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Services/AppOpenAdService.h"
#include "Services/GoogleMobileAdsConsentManager.h"
#include "System/TrackingPermission.h"

#include <QPointer>

#include <QWidget>

namespace {
bool startCalled = false;
}  // namespace

void AdsLaunch::gatherConsentAndStartAds(QWidget* presenter) {
    // Consent given at an earlier run: no need to wait for the update.
    if (GoogleMobileAdsConsentManager::shared().canRequestAds()) startMobileAds();
    // The tracking question comes first: two questions open at once would cover each other.
    QPointer<QWidget> target(presenter);
    TrackingPermission::shared().requestTrackingAuthorization([target](TrackingPermission::Status) {
        if (!target) return;
        GoogleMobileAdsConsentManager::shared().gatherConsent(target.data(), [](std::optional<Error> error) {
            if (error) oxulog::line("Error: " + error->message);
            if (GoogleMobileAdsConsentManager::shared().canRequestAds()) startMobileAds();
        });
    });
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
