#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// The dev backend as its own process on a free port, as scripts/run starts it; stopped when this
// object goes.
class DevBackendProcess {
public:
    DevBackendProcess() {
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../oxu-dev-backend"));
        process.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(10000)) return;
        // It names its address on its error output once it listens.
        const QRegularExpression serving(QStringLiteral("serving on (http://127\\.0\\.0\\.1:\\d+)"));
        QByteArray seen;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            seen += process.readAllStandardError();
            const auto match = serving.match(QString::fromUtf8(seen));
            if (match.hasMatch()) {
                address = match.captured(1);
                break;
            }
        }
    }
    ~DevBackendProcess() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(2000);
    }

    bool isRunning() const { return !address.isEmpty() && process.state() == QProcess::Running; }
    QString baseUrl() const { return address; }

private:
    QProcess process;
    QString address;
};
