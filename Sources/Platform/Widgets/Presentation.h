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
};

}  // namespace ui
