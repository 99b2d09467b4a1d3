/*
 * Loads and shows interstitial ads under the remote ads rule and the user's consent. preloadAd
 * tries the primary ad unit, then the fallback unit, and keeps a loaded ad in heldAd.
 * showAdIfAllowed checks the enable flag, the interval since the last presentation and consent,
 * then presents the held ad or preloads one first. presentAd records the presentation time in user
 * defaults; the full-screen callbacks clear heldAd and start a new preload. The service is a
 * main-thread singleton that asynchronous callbacks reach only through weak pointers, and its
 * chains are kept in disposeBag.
 */
#include "InterstitialAdService.h"

#include "Ads/MobileAds.h"
#include "AdUnitIdentifiers.h"
#include "AdsManager.h"
#include "Dispatch/Clock.h"
#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "GoogleMobileAdsConsentManager.h"
#include "RemoteConfigManagerImpl.h"
#include "UserDefaultService.h"

#include <atomic>

namespace {
// The primary load, then the fallback load only when the primary yields false; the first value
// of whichever runs last is the result. Completes without a value when a load does.
rx::Observable<bool> primaryThenFallback(rx::Observable<bool> primary, rx::Observable<bool> fallback) {
    return rx::Observable<bool>::create([primary, fallback](const rx::Observer<bool>& observer) {
        // Holds the fallback subscription, so disposing the combined stream also cancels a
        // fallback that starts later.
        auto inner = std::make_shared<rx::SerialDisposable>();
        auto primaryGaveValue = std::make_shared<std::atomic<bool>>(false);
        auto outer = primary.subscribe(
            [observer, fallback, inner, primaryGaveValue](const bool& loaded) {
                // Only the primary's first value counts; any repeat is ignored.
                if (primaryGaveValue->exchange(true)) return;
                if (loaded) {
                    observer.onNext(true);
                    observer.onCompleted();
                    return;
                }
                inner->set(fallback.subscribe(
                    [observer](const bool& value) {
                        observer.onNext(value);
                        observer.onCompleted();
                    },
                    [observer](const Error& error) { observer.onError(error); }, [observer] { observer.onCompleted(); }));
            },
            [observer](const Error& error) { observer.onError(error); },
            [observer, primaryGaveValue] {
                // A primary that completes without a value ends the stream with no value. After a
                // value, completion is left to the branch that value started.
                if (!*primaryGaveValue) observer.onCompleted();
            });
        // Disposal cancels the primary and any fallback.
        return rx::Disposable::create([outer, inner] {
            outer.dispose();
            inner->asDisposable().dispose();
        });
    });
}

// The service keeps the work it starts in its dispose bag; when the service goes, the caller's
// stream still ends (without a value) instead of waiting for ever.
rx::Disposable endsWithService(rx::Disposable work, rx::Observer<bool> observer) {
    return rx::Disposable::create([work, observer] {
        work.dispose();
        observer.onCompleted();
    });
}

bool interstitialsAllowedToLoad(const AdsConfigModel& rule) {
    // Loading needs the rule's interstitial switch and consent; the show interval is not checked
    // here.
    return rule.interstital.enable && GoogleMobileAdsConsentManager::shared().canRequestAds();
}
}  // namespace

InterstitialAdService& InterstitialAdService::shared() {
    assertMainThread();
    // Held in a shared_ptr so that weak_from_this works for the callbacks. It is built on the
    // first main-thread call, and its source reads the ads rule from remote config each time it is
    // asked.
    static const std::shared_ptr<InterstitialAdService> instance =
        std::make_shared<InterstitialAdService>([] { return RemoteConfigManagerImpl::shared().adsConfig(); });
    return *instance;
}

InterstitialAdService::InterstitialAdService(AdsConfigSource source)
    : userDefault(UserDefaultService::shared()), adsConfig(std::move(source)) {}

rx::Disposable InterstitialAdService::loadAd(const rx::Observer<bool>& observer, const std::string& adUnitID) {
    assertMainThread();
    // Without consent, no request is made and the load reports false at once.
    if (!GoogleMobileAdsConsentManager::shared().canRequestAds()) {
        oxulog::line("Failed to load interstitial ad with error: Ads may not be requested without consent");
        observer.onNext(false);
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    std::weak_ptr<InterstitialAdService> weak = weak_from_this();
    // The SDK callback holds only a weak pointer; if the service is gone by then, the stream
    // completes without a value.
    MobileAds::shared().loadInterstitialAd(adUnitID, AdRequest{}, [weak, observer](AdPtr ad, std::optional<Error> error) {
        auto self = weak.lock();
        if (!self) {
            observer.onCompleted();
            return;
        }
        // An answer with neither an ad nor an error is a failed load too: there is nothing to show.
        if (error || !ad) {
            const std::string message = error ? error->message : "No ad was returned";
            oxulog::line("Failed to load interstitial ad with error: " + message);
            observer.onNext(false);
            observer.onCompleted();
            return;
        }
        // heldAd keeps the ad until a presentation ends, and the service becomes its full-screen
        // delegate so those callbacks arrive here.
        self->heldAd = ad;
        ad->setFullScreenContentDelegate(self);
        oxulog::line("InterstitialAd ad loaded.");
        observer.onNext(true);
        observer.onCompleted();
    });
    // The returned disposable cancels nothing; the load runs on to its callback.
    return rx::Disposable::empty();
}

rx::Disposable InterstitialAdService::preloadAd(const rx::Observer<bool>& observer) {
    assertMainThread();
    // The shared AdsManager is touched first; its return value is unused.
    AdsManager::shared();
    // When the rule or consent forbids loading, the stream ends with no value, unlike loadAd,
    // which sends false.
    if (!interstitialsAllowedToLoad(adsConfig())) {
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    // An ad already held counts as loaded, and no new request is made.
    if (heldAd) {
        observer.onNext(true);
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    std::weak_ptr<InterstitialAdService> weak = weak_from_this();
    // The primary load is subscribed on the main scheduler because loadAd asserts the main thread;
    // the fallback starts from the primary's callback. take(1) passes the first answer, and an
    // error ends the caller's stream with no value.
    auto chain = primaryThenFallback(loadAdObservable(weak, AdUnitIdentifiers::interstitial()).subscribeOn(Schedulers::main()),
                                     loadAdObservable(weak, AdUnitIdentifiers::interstitialFallback()))
                     .observeOn(Schedulers::main())
                     .take(1)
                     .subscribe(
                         [observer](const bool& loaded) {
                             observer.onNext(loaded);
                             observer.onCompleted();
                         },
                         [observer](const Error&) { observer.onCompleted(); }, [observer] { observer.onCompleted(); });
    // The chain's disposable goes into disposeBag, and the caller gets an empty disposable, so the
    // caller cannot cancel the load.
    endsWithService(chain, observer).disposedBy(disposeBag);
    return rx::Disposable::empty();
}

rx::Disposable InterstitialAdService::showAdIfAllowed(const rx::Observer<bool>& observer, QWidget* viewController) {
    assertMainThread();
    AdsManager::shared();
    const AdsConfigModel rule = adsConfig();
    const std::int64_t now = Clock::nowSeconds();
    // Times are whole seconds. Example: with an interval of 60 and the last presentation at 1000,
    // a call at 1060 is refused and one at 1061 goes on.
    const std::int64_t lastTime = userDefault.adsConfig().interstitialLastTime;
    oxulog::line("===> Current Time 1: " + std::to_string(now) + " - Last Time: " + std::to_string(lastTime));
    // Strictly more than the interval: a request exactly at the interval waits for the next.
    const bool allowed = rule.interstital.enable && now - lastTime > rule.interstital.time &&
                         GoogleMobileAdsConsentManager::shared().canRequestAds();
    if (!allowed) {
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    oxulog::line("===> Current Time 2: " + std::to_string(now) + " - Last Time: " + std::to_string(lastTime));
    // A held ad is shown at once and reported as true.
    if (heldAd) {
        presentAd(viewController);
        observer.onNext(true);
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    std::weak_ptr<InterstitialAdService> weak = weak_from_this();
    // Held weakly: if the window closes while the ad loads, presentAd gets null.
    QPointer<QWidget> presenting(viewController);
    // Otherwise an ad is preloaded first and shown once the load reports true; a preload that ends
    // with no value completes the caller's stream with no value.
    auto chain = preloadAdObservable(weak)
                     .observeOn(Schedulers::main())
                     .subscribe(
                         [weak, presenting, observer](const bool& loaded) {
                             if (loaded) {
                                 if (auto self = weak.lock()) self->presentAd(presenting.data());
                             }
                             observer.onNext(loaded);
                             observer.onCompleted();
                         },
                         [observer](const Error&) { observer.onCompleted(); }, [observer] { observer.onCompleted(); });
    endsWithService(chain, observer).disposedBy(disposeBag);
    return rx::Disposable::empty();
}

void InterstitialAdService::presentAd(QWidget* viewController) {
    assertMainThread();
    // Only a presentation uses up the interval; with nothing held there is nothing to record.
    if (!heldAd) return;
    heldAd->present(viewController);
    // The time is stored after present is called, so the interval counts from this presentation.
    AdsModel model = userDefault.adsConfig();
    model.interstitialLastTime = Clock::nowSeconds();
    userDefault.setAdsConfig(model);
}

rx::Observable<bool> InterstitialAdService::loadAdObservable(std::weak_ptr<InterstitialAdService> service, std::string adUnitID) {
    return rx::Observable<bool>::create([service, adUnitID](const rx::Observer<bool>& observer) {
        // If the service is gone, the stream completes with no value instead of loading.
        if (auto self = service.lock()) return self->loadAd(observer, adUnitID);
        observer.onCompleted();
        return rx::Disposable::empty();
    });
}

rx::Observable<bool> InterstitialAdService::preloadAdObservable(std::weak_ptr<InterstitialAdService> service) {
    return rx::Observable<bool>::create([service](const rx::Observer<bool>& observer) {
        if (auto self = service.lock()) return self->preloadAd(observer);
        observer.onCompleted();
        return rx::Disposable::empty();
    });
}

rx::Observable<bool> InterstitialAdService::showAdIfAllowedObservable(std::weak_ptr<InterstitialAdService> service,
                                                                      QWidget* viewController) {
    QPointer<QWidget> presenting(viewController);
    return rx::Observable<bool>::create([service, presenting](const rx::Observer<bool>& observer) {
        if (auto self = service.lock()) return self->showAdIfAllowed(observer, presenting.data());
        observer.onCompleted();
        return rx::Disposable::empty();
    });
}

void InterstitialAdService::adWillPresentFullScreenContent(FullScreenAd&) {
    oxulog::line("Interstitial Ad will present full screen content.");
}

void InterstitialAdService::adDidDismissFullScreenContent(FullScreenAd& ad) {
    presentationEnded(ad, "Interstitial Ad did dismiss full screen content.");
}

void InterstitialAdService::didFailToPresentFullScreenContent(FullScreenAd& ad, const Error&) {
    presentationEnded(ad, "Interstitial Ad did fail to present full screen content.");
}

// Both dismissal and a failed presentation end here.
void InterstitialAdService::presentationEnded(FullScreenAd& ad, const char* logLine) {
    oxulog::line(logLine);
    // Only the held ad's end frees the slot: a late callback of an earlier ad keeps the new one.
    if (heldAd.get() != &ad) return;
    heldAd = nullptr;
    // A fresh preload starts at once, so a later show can find an ad held; its result is ignored,
    // and the chain is kept in disposeBag.
    preloadAdObservable(weak_from_this())
        .observeOn(Schedulers::main())
        .subscribe([](const bool&) {})
        .disposedBy(disposeBag);
}
