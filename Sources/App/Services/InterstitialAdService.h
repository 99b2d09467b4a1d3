#pragma once

#include "Ads/FullScreenAd.h"
#include "Models/AdsConfigModel.h"
#include "Reactive/Rx.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class UserDefaultService;

// Loads interstitial ads (the primary unit, then the fallback unit) and shows one when the
// configured interval has passed since the last. Main thread only.
class InterstitialAdService : public FullScreenContentDelegate, public std::enable_shared_from_this<InterstitialAdService> {
public:
    using AdPtr = std::shared_ptr<InterstitialAd>;
    using AdsConfigSource = std::function<AdsConfigModel()>;

    // Reads the rule from RemoteConfigManagerImpl.adsConfig.
    static InterstitialAdService& shared();
    // The rule is read from `adsConfig` each time the service loads or decides to show.
    explicit InterstitialAdService(AdsConfigSource adsConfig);

    AdPtr interstitialAd() const { return heldAd; }

    // Bodies of Boolean streams (see the Observable helpers below for how callers run them).
    // loadAd: true when the unit gave an ad, false when it did not, then completion.
    rx::Disposable loadAd(const rx::Observer<bool>& observer, const std::string& adUnitID);
    // preloadAd: true when an ad is held or was just loaded, false when both units failed;
    // completes without a value when interstitials are off or consent does not allow ads.
    rx::Disposable preloadAd(const rx::Observer<bool>& observer);
    // showAdIfAllowed: true when an interstitial was presented, false when none could be
    // loaded; completes without a value when the rule does not allow a show now.
    rx::Disposable showAdIfAllowed(const rx::Observer<bool>& observer, QWidget* viewController);
    // Presents the held ad over the window of `viewController` and records the time.
    void presentAd(QWidget* viewController);

    // The streams around the bodies, holding the service weakly: a service that is gone
    // completes them without a value.
    static rx::Observable<bool> loadAdObservable(std::weak_ptr<InterstitialAdService> service, std::string adUnitID);
    static rx::Observable<bool> preloadAdObservable(std::weak_ptr<InterstitialAdService> service);
    static rx::Observable<bool> showAdIfAllowedObservable(std::weak_ptr<InterstitialAdService> service,
                                                          QWidget* viewController);

    // Ad callbacks.
    void adWillPresentFullScreenContent(FullScreenAd& ad) override;
    void adDidDismissFullScreenContent(FullScreenAd& ad) override;
    void didFailToPresentFullScreenContent(FullScreenAd& ad, const Error& error) override;

private:
    void presentationEnded(FullScreenAd& ad, const char* logLine);

    AdPtr heldAd;
    rx::DisposeBag disposeBag;
    UserDefaultService& userDefault;
    AdsConfigSource adsConfig;
};
