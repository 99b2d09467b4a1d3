#pragma once

#include <functional>

class QWidget;

namespace ui {

class ViewController;

// Places presented screens over the top-level window: full screen (sliding up) or as a
// popover bubble next to its anchor, with a tap outside dismissing it.
class Presentation {
public:
    static void present(ViewController* presenter, ViewController* controller, bool animated, std::function<void()> completion);
    static void dismiss(ViewController* controller, bool animated, std::function<void()> completion);
    // A presented screen holds the keys while it shows and gives them back, when it is dismissed,
    // to what had them before; or to `widget` once this names it.
    static void giveFocusBackTo(ViewController* controller, QWidget* widget);
};

}  // namespace ui
