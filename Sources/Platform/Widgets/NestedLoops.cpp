#include "NestedLoops.h"

#include "Dispatch/MainThread.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {
// The level of the application's own loop while it runs, else 0.
int applicationLoopLevel = 0;

int loopLevel() { return QThread::currentThread()->loopLevel(); }
}  // namespace

int execApplication() {
    assertMainThread();
    const int outer = applicationLoopLevel;
    applicationLoopLevel = loopLevel() + 1;
    const int status = QApplication::exec();
    applicationLoopLevel = outer;
    return status;
}

int nestedLoopLevel() {
    assertMainThread();
    return std::max(0, loopLevel() - applicationLoopLevel);
}

bool turnDownInnermostWindow() {
    assertMainThread();
    QWidget* innermost = QApplication::activePopupWidget();
    if (!innermost) innermost = QApplication::activeModalWidget();
    if (!innermost || !innermost->isVisible()) return false;
    // Closing is what Escape and the title bar's close do: a dialog rejects, a message box answers
    // with its escape button, one without an escape button refuses and stays.
    return innermost->close();
}

}  // namespace ui
