#pragma once

#include <QObject>

#include <array>

#include <signal.h>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGTERM at logout, shutdown or `kill`, SIGINT from
// the terminal, SIGHUP when the terminal goes) into a Qt signal on the event loop of the thread
// that made this object, so the program can end the way it ends when asked from its window. The
// handlers only write to a pipe; the previous handlers come back when this object goes. A signal
// the process was started ignoring stays ignored. One at a time per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

Q_SIGNALS:
    // Once per signal received, in order.
    void quitRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier = nullptr;
    std::array<struct sigaction, handled.size()> previous{};
    bool installed = false;
};
