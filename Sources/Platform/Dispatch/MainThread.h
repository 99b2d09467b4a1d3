#pragma once

#include <QCoreApplication>
#include <QThread>

// App state lives on the main thread. Code that promises "main thread only" says so with this
// call: debug builds stop at the first caller on another thread; release builds pay nothing.
inline void assertMainThread() {
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "assertMainThread", "called off the main thread");
}
