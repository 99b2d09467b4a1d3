#pragma once

#include "FocusMemory.h"
#include "ViewController.h"

#include <vector>

namespace ui {

// A stack of screens: push slides the new one in from the right, pop slides it out. The bar is
// hidden by default. With shared-element transitions on, a push whose old and new screens
// both show a view with the same hero id morphs the one into the other.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root = nullptr, QWidget* parent = nullptr);

    void pushViewController(ViewController* controller, bool animated);
    // Pops the top screen (deleted once off screen); the root stays.
    ViewController* popViewController(bool animated);
    void popToRootViewController(bool animated);
    // Replaces the whole stack; screens no longer in it are deleted.
    void setViewControllers(const std::vector<ViewController*>& controllers, bool animated);
    const std::vector<ViewController*>& viewControllers() const { return stack; }
    ViewController* topViewController() const { return stack.empty() ? nullptr : stack.back(); }

    void setNavigationBarHidden(bool hidden, bool animated = false) {
        (void)animated;
        barHidden = hidden;
    }
    bool isNavigationBarHidden() const { return barHidden; }
    void setHeroEnabled(bool enabled) { heroEnabled = enabled; }
    bool isHeroEnabled() const { return heroEnabled; }
    bool isTransitioning() const { return transitioning; }
    // Whether a swipe from the leading edge may pop the top screen.
    void setInteractivePopGestureEnabled(bool enabled) { popGestureEnabled = enabled; }
    bool isInteractivePopGestureEnabled() const { return popGestureEnabled; }

    static constexpr int transitionMs = 350;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void layoutSubviews() override;

private:
    void transition(ViewController* from, ViewController* to, bool forward, bool animated, std::vector<ViewController*> discard);

    std::vector<ViewController*> stack;
    FocusMemory focusWhenCovered;  // given back when a covered screen is the top again
    bool barHidden = true;
    bool heroEnabled = false;
    bool transitioning = false;
    bool popGestureEnabled = false;
};

}  // namespace ui
