#include "AppDelegate.h"

#include "Analytics/Analytics.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Services/AppIconChoice.h"
#include "Services/AppOpenAdService.h"
#include "Services/ChatHistoryStore.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "System/IdleTimer.h"
#include "System/KeyboardManager.h"
#include "System/TrackingPermission.h"
#include "Views/Popup/NotificationPopupType.h"
#include "Views/Root/LaunchScreen.h"
#include "Views/Root/RootViewController.h"
#include "Views/Root/SplashViewController.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindowStateChangeEvent>

AppDelegate::AppDelegate()
    : makeWindow([] { return new ui::Window(); }),
      makeRootViewController([]() -> ui::ViewController* { return new RootViewController(); }),
      showAppOpenAd([] { return AppOpenAdService::showAdIfAvailableObservable(AppOpenAdService::shared().weak_from_this()); }) {}

AppDelegate::~AppDelegate() {
    if (window) delete window.data();
}

bool AppDelegate::didFinishLaunching() {
    // 1. The hosted-services clients (configuration, analytics) need no set-up of their own here.
    // 2. The keyboard-avoidance settings.
    auto& keyboard = KeyboardManager::shared();
    keyboard.enable = true;
    keyboard.shouldResignOnTouchOutside = true;
    keyboard.enableAutoToolbar = true;
    keyboard.keyboardDistanceFromTextField = 0;
    keyboard.shouldShowToolbarPlaceholder = false;

    // 5. The window, first with the still launch look: opening the history and building the
    // configuration manager take longer than a frame, so they come right after the first one.
    window = makeWindow();
    if (window) {
        window->setWindowTitle(QString::fromStdString(appName()));
        if (auto* phoneWindow = qobject_cast<ui::Window*>(window.data())) phoneWindow->setRootView(new LaunchScreen());
        window->show();
    }
    if (window && window->isVisible()) {
        waitingForFirstFrame = true;
        window->installEventFilter(this);
        // A window that never paints (shown minimised) still gets its app within a second.
        QTimer::singleShot(1000, this, [this] { finishLaunching(); });
    } else {
        finishLaunching();
    }
    return true;
}

void AppDelegate::finishLaunching() {
    if (launchFinished) return;
    auto& userDefault = UserDefaultService::shared();

    // 3-4. The chat-history database at its schema version (opening migrates it).
    auto store = ChatHistoryStore::openDefault();
    if (!store) oxulog::line("Failed to write to Realm: " + store.error().message);

    // A desktop keeps no icon choice between runs: show the stored one again.
    AppIconChoice::declareAndApplyStored(userDefault);

    // 6. Every launch before onboarding has finished counts as a first open.
    if (userDefault.isFirstLaunch()) Analytics::shared().logEvent("qv_first_open");

    // 7. The one chat-list record: created whenever the database lacks it, so a database that
    // was replaced or set aside still gets one, and one that has it is left alone.
    if (store) {
        auto created = store.value()->createChatListIfAbsent("1");
        if (!created) oxulog::line("Failed to write to Realm: " + created.error().message);
        else if (!userDefault.isCreateRealm()) userDefault.setIsCreateRealm(true);
    }

    // 8-9. The launch look inside a navigation stack with a hidden bar.
    auto* navigation = new ui::NavigationController(makeRootViewController());
    navigation->setHeroEnabled(true);
    navigation->setNavigationBarHidden(true, false);
    if (window) ui::setRootViewController(window, navigation);
    else delete navigation;

    // 10. The screen stays awake while the app is in front.
    IdleTimer::shared().setIdleTimerDisabled(true);

    launchFinished = true;
    auto waiters = std::move(launchWaiters);
    launchWaiters.clear();
    for (auto& action : waiters) action();
}

void AppDelegate::afterLaunch(std::function<void()> action) {
    if (!action) return;
    if (launchFinished) action();
    else launchWaiters.push_back(std::move(action));
}

void AppDelegate::applicationDidBecomeActive() {
    TrackingPermission::shared().requestTrackingAuthorization([](TrackingPermission::Status status) {
        oxulog::line(status == TrackingPermission::Status::authorized ? "enable tracking" : "disable tracking");
    });
    showAppOpenAdOnReturn();
}

void AppDelegate::applicationDidEnterBackground() { UserDefaultService::shared().setIsEnterBackground(true); }

void AppDelegate::showAppOpenAdOnReturn() {
    auto& userDefault = UserDefaultService::shared();
    ui::ViewController* root = window ? ui::rootViewController(window) : nullptr;
    if (!userDefault.isEnterBackground() || !remoteConfigLoaded || userDefault.isFirstLaunch()) return;
    userDefault.setIsEnterBackground(false);
    if (!root || qobject_cast<SplashViewController*>(root)) return;
    // The subscription ends with this call; the ad service finishes a started load on its own.
    rx::DisposeBag bag;
    showAppOpenAd().observeOn(Schedulers::main()).subscribe([](bool) {}).disposedBy(bag);
}

void AppDelegate::followApplicationState() {
    auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
    if (!app) return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) applicationDidBecomeActive();
        else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) applicationDidEnterBackground();
    });
    if (window) window->installEventFilter(this);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && waitingForFirstFrame && event->type() == QEvent::Paint) {
        // Finish once this frame is out.
        waitingForFirstFrame = false;
        QTimer::singleShot(0, this, [this] { finishLaunching(); });
    }
    if (watched == window && event->type() == QEvent::WindowStateChange && window->isMinimized())
        applicationDidEnterBackground();
    return QObject::eventFilter(watched, event);
}
