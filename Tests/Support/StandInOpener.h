#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A stand-in for the desktop's xdg-open: a shell script in a temporary folder that is the whole
// PATH while this object lives (the PATH before comes back after). The script writes how many
// arguments it got and each of them, one a line, to "arguments" in its folder, then runs `body`
// (e.g. "exit 3"). Without a body the folder is empty: no xdg-open on PATH at all.
class StandInOpener {
public:
    explicit StandInOpener(const std::optional<QString>& body) : hadPath(qEnvironmentVariableIsSet("PATH")), path(qgetenv("PATH")) {
        if (body) {
            QFile script(dir.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" +
                         dir.filePath(QStringLiteral("arguments")).toLocal8Bit() + "'\n" + body->toLocal8Bit() + "\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", dir.path().toLocal8Bit());
    }
    ~StandInOpener() {
        if (hadPath) qputenv("PATH", path);
        else qunsetenv("PATH");
    }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // A path in the stand-in's folder (for a body that waits on a file, or leaves one).
    QString filePath(const QString& name) const { return dir.filePath(name); }
    bool ran() const { return QFile::exists(filePath(QStringLiteral("arguments"))); }
    // The count, then each argument, as the script wrote them.
    QStringList arguments() const {
        QFile file(filePath(QStringLiteral("arguments")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }

private:
    QTemporaryDir dir;
    bool hadPath;
    QByteArray path;
};
