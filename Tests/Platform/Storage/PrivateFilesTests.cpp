/*
 * Runs under umask 0 and has the app's storage write under the test home: settings, the object
 * store with its -wal and -shm and a set-aside damaged file, analytics, the tracking permission
 * answer, the remote config cache and the image cache. It then walks every entry under the home
 * and checks its mode with lstat, 0700 for folders and 0600 for files. A list of expected names
 * shows the walk saw each kind of file. Each step waits for its async work before the walk, so
 * every file exists when it is checked.
 */
#include "ConfigServer.h"
#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "TestEnvironment.h"

#include "Analytics/Analytics.h"
#include "Foundation/AppPaths.h"
#include "Network/ImageCache.h"
#include "RemoteConfig/RemoteConfig.h"
#include "Storage/ObjectStore/Database.h"
#include "Storage/UserDefaults.h"
#include "System/TrackingPermission.h"

#include "PngWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// lstat reads a symlink's own mode, not its target's. -1 on failure never equals 0700 or 0600, so
// a vanished entry fails the check.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return info.st_mode & 0777;
}

objectstore::Schema noteSchema() {
    objectstore::Schema schema;
    schema.version = 1;
    schema.create = [](objectstore::Database& db) { return db.exec("CREATE TABLE note (t TEXT)"); };
    return schema;
}

// Clears the umask for its lifetime and restores the old one when destroyed, even if an ASSERT
// ends the test early.
class PermissiveUmask {
public:
    PermissiveUmask() : old(::umask(0)) {}
    ~PermissiveUmask() { ::umask(old); }

private:
    mode_t old;
};

}  // namespace

// Every file the app writes under its home, made with a umask that hides nothing, is read back
// with stat: folders 0700, files 0600.
TEST(PrivateFiles, EveryFileAndFolderUnderTheHomeIsOwnerOnlyWhateverTheUmask) {
    PermissiveUmask umask;
    const QString home = TestEnvironment::home();

    // Makes config/settings.json exist.
    ASSERT_TRUE(UserDefaults::shared().setString("authenConfig", R"({"token":"t"})"));

    // The chat history with its -wal and -shm, and a damaged file kept aside with its -wal.
    const QString data = apppaths::dataDir();
    auto history = objectstore::Database::open(QDir(data).filePath(QStringLiteral("history.sqlite3")).toStdString(), noteSchema());
    ASSERT_TRUE(history.ok());
    ASSERT_TRUE(history.value()->exec("INSERT INTO note VALUES ('with a photo')").ok());
    const QString damaged = QDir(data).filePath(QStringLiteral("damaged.sqlite3"));
    for (const QString& path : {damaged, damaged + QStringLiteral("-wal")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    auto reopened = objectstore::Database::open(damaged.toStdString(), noteSchema());
    ASSERT_TRUE(reopened.ok());

    Analytics::shared().logEvent("app_open", std::nullopt);

    bool answered = false;
    // The prompter answers denied at once, so the request completes with no user and writes its
    // answer file.
    TrackingPermission::shared().setPrompter([](TrackingPermission::Completion done) { done(TrackingPermission::Status::denied); });
    TrackingPermission::shared().requestTrackingAuthorization([&](TrackingPermission::Status) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));

    ConfigServer configServer;
    configServer.publish(2, R"({"name":"remote"})");
    RemoteConfig::Options options;
    options.url = QString::fromStdString(configServer.url());
    options.cacheDirectory = QDir(apppaths::cacheDir()).filePath(QStringLiteral("remote-config"));
    RemoteConfig config(options);
    bool fetched = false;
    config.fetch(0, [&](RemoteConfigFetchStatus, std::optional<Error>) { fetched = true; });
    ASSERT_TRUE(waitUntil([&] { return fetched; }));
    // Activating, not just fetching, is what the expected active.json beside fetched.json comes
    // from.
    config.activate([](bool, std::optional<Error>) {});

    LoopbackBackend backend;
    // Every request under /images gets 200 with a 1×1 PNG, so the load succeeds without a real
    // server.
    backend.setFault("/images", RouteFault{200, PngWriter::encode(1, 1, {10, 20, 30})});
    bool loaded = false;
    ImageCache cache;
    auto loading = cache.load(backend.url("/images/picture.png"), [&](Result<QImage> r) { loaded = r.ok(); });
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    // The disk copy is waited for on its own; a successful load alone is not taken as proof that
    // the file is on disk.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(ImageCache::diskPath(backend.url("/images/picture.png"))); }));

    QStringList files;
    // Hidden takes in dot files, and Subdirectories walks the whole tree.
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(home).relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            EXPECT_EQ(modeOf(path), 0700) << name.toStdString();
        } else {
            EXPECT_EQ(modeOf(path), 0600) << name.toStdString();
            files << name;
        }
    }
    // The walk saw every kind of file, so none escaped it.
    for (const QString& wanted : {QStringLiteral("config/settings.json"), QStringLiteral("config/tracking-permission.json"),
                                  QStringLiteral("data/history.sqlite3"), QStringLiteral("data/history.sqlite3-wal"),
                                  QStringLiteral("data/history.sqlite3-shm"), QStringLiteral("data/analytics.jsonl"),
                                  QStringLiteral("cache/remote-config/fetched.json"), QStringLiteral("cache/remote-config/active.json")}) {
        EXPECT_TRUE(files.contains(wanted)) << wanted.toStdString() << " in " << files.join(QLatin1Char(' ')).toStdString();
    }
    // At least two: the damaged file and its -wal, each moved under a .corrupt- name.
    EXPECT_GE(files.filter(QStringLiteral("damaged.sqlite3.corrupt-")).size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    // Exactly one image was stored on disk.
    EXPECT_EQ(files.filter(QStringLiteral("cache/images/")).size(), 1);
}
