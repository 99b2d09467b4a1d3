/*
 * Manages a stack of screens of which only the last one shows. Push, pop and replacement first
 * change the stack and then call transition. Transition shows the new top and, only while the
 * controller is on screen, runs the appearance callbacks. Animated or not, it ends in one finish
 * step that hides the old top, deletes the discarded screens and gives focus back. While an
 * animation runs, transitioning keeps layoutSubviews from resetting the positions the slide sets.
 */
#include "NavigationController.h"

#include "FocusDrop.h"
#include "HeroTransition.h"

#include <QPointer>
#include <QVariantAnimation>

namespace ui {

NavigationController::NavigationController(ViewController* root, QWidget* parent) : ViewController(parent) {
    if (root) setViewControllers({root}, false);
}

void NavigationController::layoutSubviews() {
    // Mid-animation, setGeometry(rect()) would snap the sliding screens back to 0,0 on every
    // layout pass.
    if (transitioning) return;
    for (ViewController* controller : stack) controller->setGeometry(rect());
}

// The top screen appears and disappears with the stack.
void NavigationController::viewWillAppear(bool animated) {
    if (auto* top = topViewController()) top->beginAppearance(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto* top = topViewController()) top->endAppearance(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (auto* top = topViewController()) top->beginDisappearance(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto* top = topViewController()) top->endDisappearance(animated);
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    if (!controller) return;
    ViewController* from = topViewController();
    // Appended before transition, so finish already sees the new screen as the top.
    stack.push_back(controller);
    controller->setParent(this);
    controller->setGeometry(rect());
    transition(from, controller, true, animated, {});
}

ViewController* NavigationController::popViewController(bool animated) {
    // The root is never popped: with one screen or none, nothing changes and nullptr comes back.
    if (stack.size() < 2) return nullptr;
    ViewController* top = stack.back();
    stack.pop_back();
    // The popped screen is both the outgoing one and discarded, so finish deletes it once it has
    // slid out; the returned pointer is only good until then.
    transition(top, stack.back(), false, animated, {top});
    return top;
}

void NavigationController::popToRootViewController(bool animated) {
    if (stack.size() < 2) return;
    // setViewControllers discards every screen but the root.
    std::vector<ViewController*> keep{stack.front()};
    setViewControllers(keep, animated);
}

void NavigationController::setViewControllers(const std::vector<ViewController*>& controllers, bool animated) {
    ViewController* from = topViewController();
    std::vector<ViewController*> discard;
    // Screens absent from the new list are the ones deleted later.
    for (ViewController* old : stack)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) discard.push_back(old);
    stack = controllers;
    for (ViewController* controller : stack) {
        controller->setParent(this);
        controller->setGeometry(rect());
        // Every screen is hidden; the new top is shown again below, either by transition or by the
        // unchanged-top branch.
        controller->hide();
    }
    ViewController* to = topViewController();
    // An empty list leaves no top: the discarded screens are only scheduled for deletion and no
    // transition runs.
    if (!to) {
        for (ViewController* old : discard) old->deleteLater();
        return;
    }
    // Top unchanged, e.g. [A,B,C] replaced by [A,C]: C is only shown again and B deleted, with no
    // appearance calls.
    if (from == to) {
        to->show();
        for (ViewController* old : discard) old->deleteLater();
        return;
    }
    // A new top that was not on the stack before arrives like a push.
    transition(from, to, true, animated, discard);
}

void NavigationController::transition(ViewController* from, ViewController* to, bool forward, bool animated,
                                      std::vector<ViewController*> discard) {
    // Screens appear and disappear only while the stack itself is on screen; until then the
    // stack's own appearance brings its top screen in.
    const bool live = isOnScreen();
    // The covered screen's focus is saved so that finish can give it back when that screen is the
    // top again.
    if (from && from != to) focusWhenCovered.remember(from);
    if (from && from != to && live) from->beginDisappearance(animated);
    if (live) to->beginAppearance(animated);
    to->show();
    to->raise();
    // Screens are held by QPointer so that one deleted before the animation ends is skipped rather
    // than touched.
    auto finish = [this, from = QPointer<ViewController>(from), to = QPointer<ViewController>(to), discard, animated, live] {
        transitioning = false;
        // A screen that a later move made the top again (Back during the push that covered
        // it) stays shown.
        if (from && from != to && from != topViewController()) {
            dropFocusWithin(from);
            from->hide();
            from->move(0, 0);
            if (live) from->endDisappearance(animated);
        }
        for (ViewController* old : discard)
            if (old != to) {
                focusWhenCovered.forget(old);
                old->deleteLater();
            }
        if (to) {
            to->move(0, 0);
            if (live) to->endAppearance(animated);
            // Focus comes back only if no later push has covered this screen again.
            if (to == topViewController()) focusWhenCovered.restore(to);
        }
    };
    // With no animation asked, no outgoing screen, the same screen, or the stack off screen,
    // finish runs at once.
    if (!animated || !from || from == to || !live) return finish();

    transitioning = true;
    const int w = width();
    // The hero morph is tried only on the way forward; when HeroTransition::run returns false, the
    // slide below runs instead.
    if (forward && heroEnabled && HeroTransition::run(this, from, to, transitionMs)) {
        // The morph carries the eye; the new screen fades in over the old one.
        to->setAlpha(0.0);
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(transitionMs);
        connect(fade, &QVariantAnimation::valueChanged, to, [to](const QVariant& v) { to->setAlpha(v.toDouble()); });
        connect(fade, &QVariantAnimation::finished, this, finish);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // On a pop, to was raised above, so the outgoing screen is raised again to slide out on top of
    // it.
    if (!forward) from->raise();
    auto* slide = new QVariantAnimation(this);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    slide->setDuration(transitionMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Separate guards for the per-frame lambda, since either screen may be deleted while the slide
    // runs.
    QPointer<ViewController> fromGuard(from), toGuard(to);
    // Width 400, t 0.5 forward: the new screen sits at x 200 and the old one at -60. The covered
    // screen moves at 30% of the speed, and on the way back the uncovered one comes in from -120
    // to 0.
    connect(slide, &QVariantAnimation::valueChanged, this, [=](const QVariant& v) {
        const double t = v.toDouble();
        if (forward) {
            if (toGuard) toGuard->move(int(w * (1 - t)), 0);
            if (fromGuard) fromGuard->move(int(-w * 0.3 * t), 0);
        } else {
            if (fromGuard) fromGuard->move(int(w * t), 0);
            if (toGuard) toGuard->move(int(-w * 0.3 * (1 - t)), 0);
        }
    });
    connect(slide, &QVariantAnimation::finished, this, finish);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace ui
