/*
 * Runs the ad consent flow: a consent-information update, then loading and presenting the form
 * when the consent store requires it. Each completion is wrapped so that it fires at most once.
 * The window is held weakly across the asynchronous update. canRequestAds reads the shared consent
 * store.
 */
#include "GoogleMobileAdsConsentManager.h"

#include "Consent/ConsentForm.h"
#include "Consent/ConsentInformation.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {
// The completion runs once even if the consent store were to answer twice.
GoogleMobileAdsConsentManager::Completion once(GoogleMobileAdsConsentManager::Completion completion) {
    // Every copy of the wrapper shares the completion in one slot. The first call moves it out and
    // empties the slot, so later calls find nothing and return.
    auto slot = std::make_shared<GoogleMobileAdsConsentManager::Completion>(std::move(completion));
    return [slot](std::optional<Error> error) {
        if (!*slot) return;
        auto call = std::move(*slot);
        *slot = nullptr;
        call(std::move(error));
    };
}
}  // namespace

GoogleMobileAdsConsentManager& GoogleMobileAdsConsentManager::shared() {
    static GoogleMobileAdsConsentManager instance;
    return instance;
}

void GoogleMobileAdsConsentManager::gatherConsent(QWidget* viewController, Completion completion) {
    auto done = once(std::move(completion));
    ConsentRequestParameters parameters;
    parameters.debugSettings = ConsentDebugSettings{};
    // A window closed before the update answers reaches the form step as null, not as a dangling
    // pointer.
    QPointer<QWidget> from(viewController);
    ConsentInformation::shared().requestConsentInfoUpdate(parameters, [this, from, done](std::optional<Error> error) {
        if (error) {
            done(std::move(error));
            return;
        }
        // done is wrapped again inside; both layers pass on only the first call.
        loadAndPresentConsentFormIfRequired(from.data(), done);
    });
}

void GoogleMobileAdsConsentManager::loadAndPresentConsentFormIfRequired(QWidget* viewController, Completion completion) {
    ConsentForm::loadAndPresentIfRequired(viewController, once(std::move(completion)));
}

bool GoogleMobileAdsConsentManager::canRequestAds() const { return ConsentInformation::shared().canRequestAds(); }
