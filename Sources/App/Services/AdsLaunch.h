#pragma once

class QWidget;

// Ad consent at start-up. The launch path routes from the launch look straight to onboarding or
// the tab bar, so the consent the ad network needs is gathered here, right after the launch:
// the consent form (when one is required) over the window's screen, then, once ads may be
// requested, the ad network is started and the app-open ad preloaded, once per run.
class AdsLaunch {
public:
    static void gatherConsentAndStartAds(QWidget* presenter);
    // Starts the ad network and preloads the app-open ad, unless already done in this run.
    static void startMobileAds();
    // Forgets the start (tests).
    static void reset();
};
