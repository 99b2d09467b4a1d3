#pragma once

#include "Reactive/Rx.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ui {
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
    std::function<ui::ViewController*()> makeRootViewController;
    std::function<rx::Observable<bool>()> showAppOpenAd;

    // The launch sequence; returns true. The window shows the still launch look at once; the
    // history and the root screen follow right after its first frame (at once without a window).
    bool didFinishLaunching();
    bool isLaunchFinished() const { return launchFinished; }
    // Runs `action` once the launch has finished (at once when it has).
    void afterLaunch(std::function<void()> action);
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void showAppOpenAdOnReturn();

    // Follows the application: becoming active, and the window being minimised (the desktop's
    // "background").
    void followApplicationState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishLaunching();

    bool launchFinished = false;
    bool waitingForFirstFrame = false;
    std::vector<std::function<void()>> launchWaiters;
};
