/*
 * Runs work on the Qt application object's thread as queued calls, so schedule keeps order and
 * never runs work inside the caller. scheduleAfter starts a single-shot QTimer on that thread,
 * posting the start there first when it is called from another thread. A shared flag lets the
 * returned disposable cancel both before and after the timer is set.
 */
#include "MainScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {
void postToMain(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // no event loop any more: the process is ending
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}
}  // namespace

void MainScheduler::schedule(std::function<void()> work) { postToMain(std::move(work)); }

rx::Disposable MainScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Rounds to whole milliseconds: 0.3 s gives 300 and 0.0004 s gives 0. Negative delays also
    // give 0.
    const int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
    auto start = [cancelled, ms, work = std::move(work)]() mutable {
        if (*cancelled) return;
        // The timer needs the main thread's event loop, which is why start runs only there.
        QTimer::singleShot(ms, QCoreApplication::instance(), [cancelled, work = std::move(work)] {
            if (!*cancelled) work();
        });
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        start();
    } else {
        postToMain(std::move(start));
    }
    return rx::Disposable::create([cancelled] { *cancelled = true; });
}

double MainScheduler::now() const {
    // The timer starts on the first call, so now() counts from first use, not from launch.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}
