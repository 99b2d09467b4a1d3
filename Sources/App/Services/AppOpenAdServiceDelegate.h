#pragma once

// The screen from which the app-open ad service brings in the tab bar once an ad has closed,
// failed to show, or is not ready (the launch screen). It must be a QObject (a screen), so that
// the service can tell when it is gone.
class AppOpenAdServiceDelegate {
public:
    virtual ~AppOpenAdServiceDelegate() = default;
    // Presents a new tab bar from this screen and, when that is done, makes it the window's root.
    virtual void presentTabbarFromAdService() = 0;
};
