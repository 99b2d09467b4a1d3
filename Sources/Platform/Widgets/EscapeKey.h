#pragma once

#include <functional>

class QWidget;

namespace ui {

// Escape closes what is on top: a popup, a popover or a viewer registers what closing means for
// it, and an Escape press in its window runs the action of the registered widget that is visible
// and was shown last. An Escape that finds nothing to close goes on to the focused widget.
void setEscapeAction(QWidget* widget, std::function<void()> action);
void clearEscapeAction(QWidget* widget);
// Clears the actions of `root` and of every widget inside it: a layer on its way out (fading,
// sliding away) stays visible for a moment, and the next Escape belongs to the layer under it.
void clearEscapeActionsWithin(QWidget* root);

// Runs the Escape action for `window` as a key press would; false when nothing was closed.
bool handleEscape(QWidget* window);

// A screen's way back, as its back button goes: an Escape that finds nothing to close, that the
// focused widget leaves alone and that comes while no layer holds the keys runs the action of the
// innermost shown screen that has one. The action says whether it took the press: it went back,
// or it stays on purpose (and no screen around it goes back instead).
void setBackAction(QWidget* screen, std::function<bool()> action);

}  // namespace ui
