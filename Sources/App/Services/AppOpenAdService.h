#pragma once

#include "Ads/FullScreenAd.h"
#include "AppOpenAdServiceDelegate.h"
#include "Reactive/Rx.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

// Loads one app-open ad ahead of time, keeps it for at most timeoutInterval seconds, presents
// it on request and loads the next as soon as it has closed. Main thread only.
class AppOpenAdService : public FullScreenContentDelegate, public std::enable_shared_from_this<AppOpenAdService> {
public:
    using AdPtr = std::shared_ptr<AppOpenAd>;

    // A presentation that neither closes nor fails within this many seconds counts as failed,
    // so that the service always leaves its showing state.
    static constexpr double presentationTimeout = 60.0;

    static AppOpenAdService& shared();
    AppOpenAdService() = default;

    const double timeoutInterval = 14400.0;

    AdPtr appOpenAd() const { return heldAd; }
    AppOpenAdServiceDelegate* appOpenAdServiceDelegate() const;
    void setAppOpenAdServiceDelegate(AppOpenAdServiceDelegate* delegate);
    bool isLoadingAd() const { return loading; }
    bool isShowingAd() const { return showing; }
    std::optional<double> loadTime() const { return loadedAt; }

    // A single load: the loaded ad, or an error. Fails at once while a load runs, while a fresh
    // ad is held, or while consent does not allow ad requests.
    rx::Single<AdPtr> loadAd();
    // Starts a load and logs its outcome; presents nothing.
    void preloadAd();
    // The body of the show stream: true when an ad is presented, false when not, then completion.
    rx::Disposable showAdIfAvailable(const rx::Observer<bool>& observer);
    // Brings in the tab bar from the presenting screen, once.
    void presentTabbar();

    // The show stream as callers subscribe to it, holding the service weakly: a service that is
    // gone gives false.
    static rx::Observable<bool> showAdIfAvailableObservable(std::weak_ptr<AppOpenAdService> service);

    // Ad callbacks.
    void adWillPresentFullScreenContent(FullScreenAd& ad) override;
    void adDidDismissFullScreenContent(FullScreenAd& ad) override;
    void didFailToPresentFullScreenContent(FullScreenAd& ad, const Error& error) override;

private:
    bool isAdFresh() const;
    void present(const AdPtr& ad);
    void presentationEnded(FullScreenAd& ad, const std::string& logLine);

    AdPtr heldAd;
    AppOpenAdServiceDelegate* delegate = nullptr;
    QPointer<QObject> delegateGuard;
    bool loading = false;
    bool showing = false;
    std::optional<double> loadedAt;
    rx::DisposeBag disposeBag;
    rx::SerialDisposable presentationWatchdog;
};
