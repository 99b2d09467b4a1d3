/*
 * Provides the base screen: lazy loading, appearance calls, finding an enclosing navigation or tab
 * container, modal presentation over the window, and root-window helpers. beginAppearance runs
 * viewDidLoad once, then viewWillAppear; endAppearance runs viewDidAppear. Containers, present and
 * setRootViewController call them as a pair. present and dismiss link presenter and presented both
 * ways through QPointers. dismiss detaches the dismissed screen and deletes it on a later
 * main-queue turn unless it has been given a parent by then.
 */
#include "ViewController.h"

#include "Dispatch/Schedulers.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace nav {

namespace {
// In seconds. It sets both the fade length (300 ms) and the delay before the animated completion.
constexpr double presentDuration = 0.3;

// The animation is parented to the widget and deletes itself when stopped. The opacity effect is
// removed once the fade finishes.
void fadeIn(QWidget* widget) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(int(presentDuration * 1000));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
}  // namespace

ViewController::ViewController(QWidget* parent) : ui::View(parent) {}

void ViewController::loadViewIfNeeded() {
    if (loaded) return;
    // The flag is set before viewDidLoad, so a nested call from inside it does not run it twice.
    loaded = true;
    viewDidLoad();
}

void ViewController::setNavigationControllerRef(NavigationController* controller) { navigation = controller; }

void ViewController::setTabBarControllerRef(TabBarController* controller) { tabs = controller; }

NavigationController* ViewController::navigationController() const {
    // An explicit reference wins. Otherwise the nearest ancestor screen that is a
    // NavigationController, or holds its own reference, answers.
    if (navigation) return qobject_cast<NavigationController*>(navigation.data());
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* vc = qobject_cast<ViewController*>(w)) {
            if (auto* nav = qobject_cast<NavigationController*>(vc)) return nav;
            if (vc->navigation) return qobject_cast<NavigationController*>(vc->navigation.data());
        }
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    // Unlike navigationController, this never consults an ancestor's stored reference, only
    // ancestors that are TabBarControllers themselves.
    if (tabs) return qobject_cast<TabBarController*>(tabs.data());
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* tab = qobject_cast<TabBarController*>(w)) return tab;
    }
    return nullptr;
}

void ViewController::beginAppearance(bool animated) {
    loadViewIfNeeded();
    viewWillAppear(animated);
}

void ViewController::endAppearance(bool animated) { viewDidAppear(animated); }

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion) {
    if (!controller) return;
    QWidget* host = window();
    presented = controller;
    controller->presenting = this;
    controller->setParent(host);
    // The modal takes the whole rect of the top-level window.
    controller->setGeometry(host->rect());
    controller->beginAppearance(animated);
    controller->show();
    controller->raise();
    if (animated) fadeIn(controller);
    // If the presented screen is deleted during the fade, endAppearance is skipped but the
    // completion still runs.
    QPointer<ViewController> target(controller);
    auto finish = [target, animated, completion] {
        if (target) target->endAppearance(animated);
        if (completion) completion();
    };
    if (animated) dispatchMainAfter(presentDuration, finish);
    else finish();
}

void ViewController::dismiss(bool, std::function<void()> completion) {
    // Called on a presenter, this dismisses what it presents. Called on a presented screen, it
    // dismisses itself.
    ViewController* target = presented ? presented.data() : this;
    ViewController* presenter = presented ? this : presenting.data();
    // Both links must still point at each other; otherwise only the completion runs.
    if (!presenter || presenter->presented != target) {
        if (completion) completion();
        return;
    }
    presenter->presented = nullptr;
    target->presenting = nullptr;
    target->hide();
    // Detached before the completion runs, so the completion can give it a new parent.
    target->setParent(nullptr);
    if (completion) completion();
    // Released unless the completion gave it a new parent (a new window root).
    QPointer<ViewController> guard(target);
    // The check runs on a later main-queue turn, after the completion and anything queued before
    // it.
    dispatchMain([guard] {
        if (guard && !guard->parent()) guard->deleteLater();
    });
}

ViewController* rootViewController(QWidget* window) {
    auto* w = qobject_cast<ui::Window*>(window);
    // Null for a window that is not a ui::Window, or whose root view is not a ViewController.
    return w ? qobject_cast<ViewController*>(w->rootView()) : nullptr;
}

void setRootViewController(QWidget* window, ViewController* controller) {
    auto* w = qobject_cast<ui::Window*>(window);
    if (!w || !controller) return;
    w->setRootView(controller);
    // The new root gets both appearance calls at once, without animation.
    controller->beginAppearance(false);
    controller->endAppearance(false);
}

QWidget* keyWindow() {
    // Prefers the shared screen's main window, falling back to the application's active window,
    // which may be null.
    if (QWidget* main = ui::Screen::shared().mainWindow()) return main;
    return QApplication::activeWindow();
}

}  // namespace nav
