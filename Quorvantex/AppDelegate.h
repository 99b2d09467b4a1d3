#pragma once

#include "Reactive/Rx.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace nav {
class ViewController;
}

// Brings the app up in its fixed order and follows the application's state: each activation
// asks for tracking permission and, back from the background, offers an app-open ad.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    QPointer<QWidget> window;

    // What the launch makes and asks, replaceable in tests.
    std::function<QWidget*()> makeWindow;
    std::function<nav::ViewController*()> makeRootViewController;
    std::function<rx::Observable<bool>()> showAppOpenAd;

    // The launch sequence; returns true.
    bool didFinishLaunching();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void showAppOpenAdOnReturn();

    // Follows the application: becoming active, and the window being minimised (the desktop's
    // "background").
    void followApplicationState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
