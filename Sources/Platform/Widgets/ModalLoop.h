#pragma once

class QDialog;

namespace ui {

// A dialog that waits for its answer in its own event loop, as QDialog::exec does, counted while
// it waits. Whatever runs from inside such a loop (a timer, a signal's notifier) must not delete
// what the dialog's caller still stands on, the dialog itself among it: a program that ends from
// there turns the waiting dialogs down first and goes on once they have returned. Main thread only.
[[nodiscard]] int runModal(QDialog& dialog);

// How many dialogs wait in their own loop now (nested ones count each).
int modalLoopCount();

// Turns down every waiting dialog, the innermost first, as Cancel would: each loop returns once
// control is back in it, and each caller goes on with a rejected dialog.
void rejectModalLoops();

}  // namespace ui
