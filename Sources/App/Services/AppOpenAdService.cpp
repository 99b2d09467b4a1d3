/*
 * Drives one app-open ad through load, hold, present and reload on the main thread. loadAd fetches
 * an ad through MobileAds and records it with its load time. showAdIfAvailable presents a fresh
 * held ad; failing that, it brings in the tab bar and starts a load whose ad is presented when it
 * arrives. A presentation ends through the dismiss or fail callback, or through a watchdog after
 * presentationTimeout. presentationEnded then clears the held ad, brings in the tab bar and
 * preloads the next ad.
 */
#include "AppOpenAdService.h"

#include "Ads/MobileAds.h"
#include "AdUnitIdentifiers.h"
#include "Dispatch/Clock.h"
#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "GoogleMobileAdsConsentManager.h"

AppOpenAdService& AppOpenAdService::shared() {
    assertMainThread();
    // Held by a shared_ptr so that weak_from_this works in the load callbacks and timers.
    static const std::shared_ptr<AppOpenAdService> instance = std::make_shared<AppOpenAdService>();
    return *instance;
}

AppOpenAdServiceDelegate* AppOpenAdService::appOpenAdServiceDelegate() const {
    // delegateGuard turns null once the screen's QObject is destroyed, so a screen that is gone
    // reads as no delegate.
    return delegateGuard ? delegate : nullptr;
}

void AppOpenAdService::setAppOpenAdServiceDelegate(AppOpenAdServiceDelegate* newDelegate) {
    assertMainThread();
    // A cross-cast: it succeeds only when the delegate object also derives from QObject.
    auto* object = dynamic_cast<QObject*>(newDelegate);
    if (newDelegate && !object) {
        // Without a QObject there is no way to notice that the screen is gone.
        oxulog::line("AppOpenAdService: the presenting screen must be a QObject; ignored.");
        newDelegate = nullptr;
    }
    delegate = newDelegate;
    delegateGuard = object;
}

bool AppOpenAdService::isAdFresh() const {
    // Fresh means held and loaded less than timeoutInterval (14400 s) ago; for example, an ad
    // loaded at t=100 is fresh until just before t=14500.
    return heldAd && loadedAt && Clock::shared()->now() - *loadedAt < timeoutInterval;
}

rx::Single<AppOpenAdService::AdPtr> AppOpenAdService::loadAd() {
    assertMainThread();
    if (!GoogleMobileAdsConsentManager::shared().canRequestAds()) {
        return rx::Single<AdPtr>::error(Error{"OpenAdService", -2, "Ads may not be requested without consent"});
    }
    // A fresh held ad also refuses a load, so a second preload cannot replace it.
    if (loading || isAdFresh()) {
        return rx::Single<AdPtr>::error(Error{"OpenAdService", -1, "Ad is already loading or available"});
    }
    // Set when loadAd is called, so any call made before the answer arrives is refused.
    loading = true;
    oxulog::line("Start preloading app open ad.");
    const AdRequest request;
    std::weak_ptr<AppOpenAdService> weak = weak_from_this();
    return rx::Single<AdPtr>::create([weak, request](rx::Single<AdPtr>::Callback done) {
        MobileAds::shared().loadAppOpenAd(
            AdUnitIdentifiers::appOpen(), request, [weak, done](AdPtr ad, std::optional<Error> error) {
                // The network answers on the main scheduler, so the fields change on the main thread.
                if (ad && !error) {
                    // If the service is gone by the answer, the ad still reaches the subscriber
                    // but nothing is recorded.
                    if (auto self = weak.lock()) {
                        self->heldAd = ad;
                        // The service becomes the ad's delegate and so receives its dismiss and
                        // fail callbacks.
                        ad->setFullScreenContentDelegate(self);
                        self->loadedAt = Clock::shared()->now();
                        self->loading = false;
                    }
                    done(ad);
                    return;
                }
                // An answer with neither an ad nor an error counts as failure -3.
                const Error failure = error.value_or(Error{"OpenAdService", -3, "No ad was returned"});
                if (auto self = weak.lock()) {
                    self->heldAd = nullptr;
                    self->loadedAt.reset();
                    self->loading = false;
                    oxulog::line("App open ad failed to preload with error: " + failure.message);
                }
                done(failure);
            });
        // Disposing the subscription does not cancel the load.
        return rx::Disposable::empty();
    });
}

void AppOpenAdService::preloadAd() {
    assertMainThread();
    std::weak_ptr<AppOpenAdService> weak = weak_from_this();
    loadAd()
        .subscribe(
            [weak](const AdPtr&) {
                // Only logs; loadAd has already stored the ad.
                if (weak.lock()) oxulog::line("Preload App Open: successfully.");
            },
            [](const Error& error) { oxulog::line("Preload App Open: Failed to preload ad: " + error.message); })
        .disposedBy(disposeBag);
}

rx::Disposable AppOpenAdService::showAdIfAvailable(const rx::Observer<bool>& observer) {
    assertMainThread();
    // While one ad is showing, any further request answers false at once.
    if (showing) {
        observer.onNext(false);
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    // A held ad is shown only while consent still allows ads; otherwise the load below fails.
    if (isAdFresh() && GoogleMobileAdsConsentManager::shared().canRequestAds()) {
        oxulog::line("App open ad will be displayed.");
        showing = true;
        present(heldAd);
        observer.onNext(true);
        observer.onCompleted();
        return rx::Disposable::empty();
    }
    oxulog::line("App open ad is not ready yet.");
    // The tab bar comes in before the load, so the user is not kept waiting; an ad that arrives
    // later is presented over it.
    presentTabbar();
    std::weak_ptr<AppOpenAdService> weak = weak_from_this();
    // loadAd may fail at once (a load already running, or no consent), which sends false through
    // the error branch.
    auto load = loadAd().subscribe(
            [weak, observer](const AdPtr& ad) {
                auto self = weak.lock();
                if (!self) {
                    observer.onNext(false);
                    observer.onCompleted();
                    return;
                }
                oxulog::line("Ad preloaded successfully.");
                self->showing = true;
                self->present(ad);
                observer.onNext(true);
                observer.onCompleted();
            },
            [observer](const Error& error) {
                oxulog::line("Failed to preload ad: " + error.message);
                observer.onNext(false);
                observer.onCompleted();
            });
    // Kept by the service; a service that goes away first still answers false.
    rx::Disposable::create([load, observer] {
        load.dispose();
        observer.onNext(false);
        observer.onCompleted();
    }).disposedBy(disposeBag);
    // The caller's disposable does nothing; the load's lifetime is tied to the service's bag.
    return rx::Disposable::empty();
}

rx::Observable<bool> AppOpenAdService::showAdIfAvailableObservable(std::weak_ptr<AppOpenAdService> service) {
    return rx::Observable<bool>::create([service](const rx::Observer<bool>& observer) {
        // A live service does the work; a service that is gone answers false and completes.
        if (auto self = service.lock()) return self->showAdIfAvailable(observer);
        observer.onNext(false);
        observer.onCompleted();
        return rx::Disposable::empty();
    });
}

void AppOpenAdService::present(const AdPtr& ad) {
    std::weak_ptr<AppOpenAdService> weak = weak_from_this();
    std::weak_ptr<AppOpenAd> presented = ad;
    // The watchdog fails the presentation after presentationTimeout (60 s) unless the ad has ended
    // or been replaced by then; setting a new watchdog disposes of the previous one.
    presentationWatchdog.set(Schedulers::main()->scheduleAfter(presentationTimeout, [weak, presented] {
        auto self = weak.lock();
        auto ad = presented.lock();
        if (self && ad && self->showing && self->heldAd == ad)
            self->didFailToPresentFullScreenContent(*ad, Error{"OpenAdService", -4, "The ad did not finish presenting in time"});
    }));
    ad->present();
}

void AppOpenAdService::presentTabbar() {
    AppOpenAdServiceDelegate* screen = appOpenAdServiceDelegate();
    if (!screen) return;
    // Cleared first: the tab bar comes in at most once per launch screen.
    setAppOpenAdServiceDelegate(nullptr);
    screen->presentTabbarFromAdService();
}

void AppOpenAdService::adWillPresentFullScreenContent(FullScreenAd&) { oxulog::line("App open ad will be presented."); }

void AppOpenAdService::adDidDismissFullScreenContent(FullScreenAd& ad) { presentationEnded(ad, "App open ad was dismissed."); }

void AppOpenAdService::didFailToPresentFullScreenContent(FullScreenAd& ad, const Error& error) {
    presentationEnded(ad, "App open ad failed to present with error: " + error.message);
}

void AppOpenAdService::presentationEnded(FullScreenAd& ad, const std::string& logLine) {
    // A late callback of an ad the service already gave up on must not drop its successor.
    if (!showing || heldAd.get() != &ad) return;
    // Cancels the watchdog so that it cannot fire against a later presentation.
    presentationWatchdog.set(rx::Disposable::empty());
    heldAd = nullptr;
    showing = false;
    oxulog::line(logLine);
    presentTabbar();
    // Loads the next ad; if consent no longer allows ads, the refusal is only logged.
    preloadAd();
}
