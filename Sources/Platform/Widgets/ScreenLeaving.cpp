#include "ScreenLeaving.h"

#include "NavigationController.h"

#include <algorithm>

namespace ui {

bool isOnLeavingScreen(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const auto* screen = qobject_cast<const ViewController*>(w);
        if (!screen) continue;
        // Popped: still the stack's child until its slide has run, but no longer on the stack.
        if (const auto* stack = qobject_cast<const NavigationController*>(screen->parentWidget())) {
            const auto& on = stack->viewControllers();
            if (std::find(on.begin(), on.end(), screen) == on.end()) return true;
        }
        // Dismissed: its presenter no longer presents it.
        const ViewController* presenter = screen->presentingViewController();
        if (presenter && presenter->presentedViewController() != screen) return true;
    }
    return false;
}

}  // namespace ui
