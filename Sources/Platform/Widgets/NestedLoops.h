#pragma once

namespace ui {

// Runs the application's own event loop (QApplication::exec) and returns what it returned. Loops
// entered from inside it, a modal dialog's, a message box's, a menu's, are nested in it: whatever
// runs from one of them (a timer, a signal's notifier) must not delete what their callers still
// stand on. Main thread only.
int execApplication();

// How many event loops of the main thread run inside the application's own one now; counted from
// no loop at all while the application's loop is not running (a program driving its events by hand).
[[nodiscard]] int nestedLoopLevel();

// Turns down the innermost window that waits for an answer, as Escape would: the open menu or
// popup first, else the active modal window (a dialog as Cancel, a message box by its escape
// button). A window with no way out is left as it is. Returns whether a window closed; a loop it
// ran returns once control is back in that loop. Main thread only.
bool turnDownInnermostWindow();

}  // namespace ui
