/*
 * Keeps a stack of the dialogs now waiting in exec so they can be counted or all turned down;
 * runModal pushes before exec and pops after it returns, so the stack's order follows the nesting.
 */
#include "ModalLoop.h"

#include "Dispatch/MainThread.h"

#include <QDialog>
#include <QPointer>

#include <vector>

namespace ui {

namespace {
// The dialogs waiting in their own loop, the outermost first.
std::vector<QPointer<QDialog>>& waiting() {
    static std::vector<QPointer<QDialog>> dialogs;
    return dialogs;
}
}  // namespace

int runModal(QDialog& dialog) {
    assertMainThread();
    auto& dialogs = waiting();
    dialogs.emplace_back(&dialog);
    const int answer = dialog.exec();
    dialogs.pop_back();
    return answer;
}

int modalLoopCount() { return int(waiting().size()); }

void rejectModalLoops() {
    assertMainThread();
    // Walks a copy, because a reject's notifiers may run code that pushes onto or pops the shared
    // list and invalidates iterators into it.
    const auto dialogs = waiting();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (*it) (*it)->reject();
}

}  // namespace ui
