#pragma once

#include "Reactive/Rx.h"
#include "Services/AppOpenAdServiceDelegate.h"
#include "Widgets/Label.h"
#include "Widgets/ViewController.h"

#include <QPointer>

// A launch screen that gathers ad consent, starts the ad network once, preloads the app-open ad
// and counts down five seconds, then hands over to the tab bar: itself when the countdown and
// consent are both done, or through the app-open ad service after its ad.
class SplashViewController : public ui::ViewController, public AppOpenAdServiceDelegate {
    Q_OBJECT
public:
    explicit SplashViewController(QWidget* parent = nullptr);
    ~SplashViewController() override;

    int secondsRemaining = 5;
    rx::SerialDisposable countdownTimer;
    bool isMobileAdsStartCalled = false;
    QPointer<ui::Label> splashScreenLabel;

    void decrementCounter();
    void startMobileAds();
    void startCountdown();
    void scheduleCountdownTick();
    bool hasHandedOver() const { return handedOver; }

    void presentTabbarFromAdService() override;

protected:
    void viewDidLoad() override;

private:
    void consentGathered(std::optional<Error> error);
    void handOverToTabbar();

    bool consentDone = false;
    bool handedOver = false;
};
