#pragma once

#include "Foundation/Error.h"

#include <functional>
#include <optional>

class QWidget;

// Gathers the user's ad consent before any ad is requested: a consent-information update, then
// the consent form when it is required. Keeps no state of its own; the consent store does.
class GoogleMobileAdsConsentManager {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    static GoogleMobileAdsConsentManager& shared();

    // The completion runs exactly once: with the update's error (no form then), or with the
    // form's error or none.
    void gatherConsent(QWidget* viewController, Completion completion);
    void loadAndPresentConsentFormIfRequired(QWidget* viewController, Completion completion);

    // Whether the consent gathered now or at an earlier launch allows ad requests. The ad
    // services ask this before every load and show.
    bool canRequestAds() const;
};
