/*
 * Keeps the screens as QPointers, so a screen deleted elsewhere drops out of viewControllers() and
 * topViewController() instead of dangling. Push, pop and replace change the stack first and then
 * call showTop, which sizes and raises the new top, runs its appearance calls only when this
 * controller is loaded, and slides it in when animated. The old top is hidden in showTop's finish
 * step, at once or pushDuration later; screens taken off the stack are hidden and released with
 * deleteLater.
 */
#include "NavigationController.h"

#include "Dispatch/Schedulers.h"

#include <QPropertyAnimation>

namespace nav {

NavigationController::NavigationController(ViewController* root, QWidget* parent) : ViewController(parent) {
    if (root) setViewControllers({root}, false);
}

// Entries whose screen was destroyed are skipped, so this list can be shorter than the stack.
QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> list;
    for (const auto& vc : stack)
        if (vc) list.append(vc.data());
    return list;
}

ViewController* NavigationController::topViewController() const {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it) return it->data();
    return nullptr;
}

void NavigationController::viewDidLoad() {}

void NavigationController::viewWillAppear(bool animated) {
    if (auto* top = topViewController()) top->beginAppearance(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto* top = topViewController()) top->endAppearance(animated);
}

void NavigationController::layoutSubviews() {
    for (auto* vc : viewControllers()) vc->setGeometry(rect());
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    if (!controller) return;
    ViewController* previous = topViewController();
    // Reparenting makes this controller the screen's parent widget, so it owns the screen.
    controller->setParent(this);
    controller->setNavigationControllerRef(this);
    stack.append(controller);
    showTop(previous, animated, true);
}

bool NavigationController::popViewController(bool animated) {
    // Counts live screens only, so one live screen among dead entries still refuses to pop.
    if (viewControllers().size() < 2) return false;
    ViewController* leaving = topViewController();
    stack.removeLast();
    showTop(leaving, animated, false);
    leaving->hide();
    // deleteLater defers destruction to the event loop, so a pop started from the leaving screen's
    // own handler returns before that screen is destroyed.
    leaving->deleteLater();
    return true;
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated) {
    ViewController* previous = topViewController();
    // The old list is taken before clearing so that screens missing from the new list can be
    // released after the new top is shown.
    const QList<ViewController*> old = viewControllers();
    stack.clear();
    for (auto* vc : controllers) {
        vc->setParent(this);
        vc->setNavigationControllerRef(this);
        stack.append(vc);
    }
    // showTop runs only when the top changes; passing the same top again changes nothing on
    // screen.
    if (topViewController() != previous) showTop(previous, animated, true);
    for (auto* vc : old) {
        // A screen kept in the new list survives even if its position changed.
        if (!controllers.contains(vc)) {
            vc->hide();
            vc->deleteLater();
        }
    }
}

void NavigationController::showTop(ViewController* previous, bool animated, bool forward) {
    ViewController* top = topViewController();
    if (!top) return;
    top->setGeometry(rect());
    // Screens load and appear only once the stack itself is on screen.
    const bool onScreen = isViewLoaded();
    if (onScreen) top->beginAppearance(animated);
    top->show();
    top->raise();
    // Sliding needs this controller visible and with a width; otherwise the top simply appears in
    // place.
    if (animated && onScreen && isVisible() && width() > 0) {
        // The animation is a child of the sliding screen and deletes itself when stopped.
        auto* slide = new QPropertyAnimation(top, "pos", top);
        slide->setDuration(int(pushDuration * 1000));
        // A push starts one full width to the right and a pop starts the revealed screen a third
        // of a width to the left; a width of 900 gives x = 900 or x = -300.
        slide->setStartValue(QPoint(forward ? width() : -width() / 3, 0));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        if (previous && previous != top && !forward) previous->raise();
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<ViewController> shown(top);
    QPointer<ViewController> hidden(previous);
    // The captured QPointers skip a screen destroyed before a delayed call, and the old top is
    // hidden only when it is not also the new top.
    auto finish = [shown, hidden, animated, onScreen] {
        if (hidden && shown && hidden != shown) hidden->hide();
        if (shown && onScreen) shown->endAppearance(animated);
    };
    // When animated, hiding the old top and endAppearance wait for the slide's length, so the old
    // screen stays visible beneath while the new one moves in.
    if (animated && onScreen) dispatchMainAfter(pushDuration, finish);
    else finish();
}

}  // namespace nav
