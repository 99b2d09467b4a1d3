/*
 * Resolves the config, data and cache folders and creates each one before returning it.
 */
#include "AppPaths.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

namespace apppaths {

namespace {
QString ensure(const QString& path) {
    privatefiles::makeFolder(path);
    return path;
}

QString underHome(const char* sub, QStandardPaths::StandardLocation location) {
    const QByteArray home = qgetenv("OXU_HOME");
    // When the home variable is set, each folder becomes a named subfolder inside it.
    if (!home.isEmpty()) return ensure(QDir(QString::fromLocal8Bit(home)).filePath(QString::fromLatin1(sub)));
    QString base = QStandardPaths::writableLocation(location);
    // Otherwise the app's subfolder of the standard location is used, unless the path already ends
    // in that name (ignoring case).
    if (!base.endsWith(QLatin1String("/oxu"), Qt::CaseInsensitive)) base = QDir(base).filePath(QStringLiteral("oxu"));
    return ensure(base);
}
}  // namespace

QString configDir() { return underHome("config", QStandardPaths::GenericConfigLocation); }
QString dataDir() { return underHome("data", QStandardPaths::GenericDataLocation); }
QString cacheDir() { return underHome("cache", QStandardPaths::GenericCacheLocation); }

}  // namespace apppaths
