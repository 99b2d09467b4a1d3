#pragma once

#include "ViewController.h"

#include <QList>
#include <QPointer>

namespace nav {

// A stack of screens of which the top one shows, filling the controller. A push slides the new
// screen in from the trailing edge; the stack changes at once, only the picture moves. Screens
// taken off the stack are released. There is no bar of its own to draw (the app hides it).
class NavigationController : public ViewController {
    Q_OBJECT
public:
    static constexpr double pushDuration = 0.35;

    explicit NavigationController(ViewController* root = nullptr, QWidget* parent = nullptr);

    void pushViewController(ViewController* controller, bool animated);
    // Pops the top screen (never the last one); returns whether one was popped.
    bool popViewController(bool animated);
    // Replaces the stack; screens not in the new list are released.
    void setViewControllers(const QList<ViewController*>& controllers, bool animated);
    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    void setNavigationBarHidden(bool hidden, bool) { barHidden = hidden; }
    bool isNavigationBarHidden() const { return barHidden; }
    void setInteractivePopGestureEnabled(bool enabled) { popGestureEnabled = enabled; }
    bool isInteractivePopGestureEnabled() const { return popGestureEnabled; }
    // The shared-element transitions flag (the push itself is a plain slide here).
    void setSharedElementTransitionsEnabled(bool enabled) { sharedTransitions = enabled; }
    bool isSharedElementTransitionsEnabled() const { return sharedTransitions; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void showTop(ViewController* previous, bool animated, bool forward);

    QList<QPointer<ViewController>> stack;
    bool barHidden = false;
    bool popGestureEnabled = false;
    bool sharedTransitions = false;
};

}  // namespace nav
