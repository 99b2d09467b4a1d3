#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The dev backend as its own process on a free port, as scripts/run starts it; stopped when this
// object goes. What it prints (one line per speech request, among others) is kept as it arrives,
// while events are processed, for a step to look back on.
class DevBackendProcess {
public:
    // On a free port, or on the given one.
    explicit DevBackendProcess(int port = 0) {
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../oxu-dev-backend"));
        process.setArguments({QStringLiteral("--port"), QString::number(port)});
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(10000)) return;
        // It names its address on its error output once it listens.
        const QRegularExpression serving(QStringLiteral("serving on (http://127\\.0\\.0\\.1:\\d+)"));
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            readLines();
            for (const QString& line : printed) {
                const auto match = serving.match(line);
                if (match.hasMatch()) address = match.captured(1);
            }
            if (!address.isEmpty()) break;
        }
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { readLines(); });
        current = this;
    }
    ~DevBackendProcess() {
        if (current == this) current = nullptr;
        QObject::disconnect(&process, nullptr, nullptr, nullptr);
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(2000);
    }
    DevBackendProcess(const DevBackendProcess&) = delete;
    DevBackendProcess& operator=(const DevBackendProcess&) = delete;

    // The backend this test process started last, while it runs.
    static DevBackendProcess* running() { return current; }

    bool isRunning() const { return !address.isEmpty() && process.state() == QProcess::Running; }
    qint64 processId() const { return process.processId(); }
    QString baseUrl() const { return address; }

    // Every whole line printed so far, oldest first.
    const QStringList& lines() const { return printed; }

private:
    void readLines() {
        pending += process.readAllStandardError();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            printed.append(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    }

    static inline DevBackendProcess* current = nullptr;
    QProcess process;
    QString address;
    QByteArray pending;
    QStringList printed;
};
