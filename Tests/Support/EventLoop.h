#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

// Spins the Qt event loop until the condition holds or the timeout passes (for real sockets
// and widgets; virtual time needs no waiting). Returns whether the condition held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the Qt event loop for a stretch of real time (animations and springs coming to rest).
inline void processEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Whether something under `root` is still on its way to where it comes to rest (a layout
// change, a sheet rising, a fade). Spinners turn for ever and do not count. Wait on this rather
// than for the length of an animation: on a busy machine a fixed wait can end before the last
// frame is applied.
inline bool animationsRunning(const QObject* root) {
    for (const auto* animation : root->findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
    return false;
}
