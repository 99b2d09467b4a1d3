#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// Pictures of what a test shows, for looking at by eye: written only when OXU_SCREENSHOTS
// names a folder (created when missing), as <folder>/<name>.png.
inline bool screenshotsWanted() { return !qEnvironmentVariableIsEmpty("OXU_SCREENSHOTS"); }

inline void saveScreenshot(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("OXU_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
