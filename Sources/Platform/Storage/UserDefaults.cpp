/*
 * Keeps the settings as a string-to-string map in memory, loaded from one JSON file on first
 * access and written back whole on each change, all under the instance's mutex. A change is made
 * on a copy and written to a per-process temporary file, which is synced and renamed over the
 * target; the copy is adopted in memory only when that succeeded. An unreadable file is renamed
 * aside rather than overwritten. shared() hands out the store for the current settings path.
 */
#include "UserDefaults.h"

#include "Foundation/AppPaths.h"
#include "Foundation/PrivateFiles.h"
#include "Foundation/StrictJson.h"
#include "Foundation/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct SharedSlot {
    std::mutex mutex;
    QString path;
    std::shared_ptr<UserDefaults> store;
    // Stores of earlier folders stay alive: a caller may still hold a reference to one.
    std::vector<std::shared_ptr<UserDefaults>> retired;
};

SharedSlot& slot() {
    static SharedSlot instance;
    return instance;
}
}  // namespace

UserDefaults& UserDefaults::shared() {
    const QString wanted = QDir(apppaths::configDir()).filePath(QStringLiteral("settings.json"));
    SharedSlot& s = slot();
    std::lock_guard lock(s.mutex);
    // The path is worked out again on each call, so a changed config folder gets a fresh, unloaded
    // store that reads the new file on first use; the old store moves to retired, which keeps
    // earlier references valid.
    if (!s.store || s.path != wanted) {
        if (s.store) s.retired.push_back(s.store);
        s.store = std::make_shared<UserDefaults>(wanted);
        s.path = wanted;
    }
    return *s.store;
}

UserDefaults::UserDefaults(QString filePath) : path(std::move(filePath)) {}

// A write killed before its rename leaves "<file>.tmp-<pid>" behind, a full copy of the settings.
// Those of processes that are gone, or older than any write takes, are removed.
void UserDefaults::removeStaleTemporaryFiles() const {
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QStringLiteral(".tmp-");
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    for (const QFileInfo& temp : folder.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        bool isNumber = false;
        // The part after ".tmp-" must be a positive number: "settings.json.tmp-4242" gives 4242,
        // and any other name is left alone.
        const qint64 pid = temp.fileName().mid(prefix.size()).toLongLong(&isNumber);
        if (!isNumber || pid <= 0) continue;
        // Signal 0 only probes the process. ESRCH means it is gone, and any other failure, such as
        // another user's process, counts as alive. This process's own file is removed only once it
        // is ten minutes old.
        const bool writerGone = pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (writerGone || temp.lastModified().toUTC() < old) {
            if (QFile::remove(temp.absoluteFilePath())) {
                oxulog::line("Settings: removed the unfinished write " + temp.fileName().toStdString());
            }
        }
    }
}

void UserDefaults::loadIfNeeded() {
    if (loaded) return;
    // Set before reading, so a file that failed to load is not read again; callers hold the mutex.
    loaded = true;
    removeStaleTemporaryFiles();
    QFile file(path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        oxulog::warning("Settings: cannot read " + path.toStdString() + ", starting empty");
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    bool good = !document.is_discarded() && document.is_object();
    std::map<std::string, std::string> read;
    if (good) {
        for (const auto& [key, value] : document.items()) {
            // One non-string member rejects the whole file: {"a":"x","b":1} is set aside as a
            // whole, not read without b.
            if (!value.is_string()) {
                good = false;
                break;
            }
            read.emplace(key, value.get<std::string>());
        }
    }
    if (good) {
        values = std::move(read);
        return;
    }
    // Never silently drop what the user had: keep the unreadable file beside the new one.
    const QString aside = path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // If the rename fails, the file stays where it is with an empty map in memory, and the next
    // successful write replaces it.
    if (QFile::rename(path, aside)) {
        oxulog::warning("Settings: unreadable settings file kept as " + aside.toStdString() + ", starting empty");
    } else {
        oxulog::warning("Settings: unreadable settings file " + path.toStdString() + ", starting empty");
    }
}

bool UserDefaults::writeLocked(const std::map<std::string, std::string>& next) {
    Json document = Json::object();
    for (const auto& [key, text] : next) document[key] = text;
    const std::string bytes = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    privatefiles::makeFolder(QFileInfo(path).absolutePath());
    // Temp file + fsync + rename: the old file stays whole until the new one is complete. The
    // temporary file is created owner-only, so the settings are never readable by others.
    const std::string target = QFile::encodeName(path).toStdString();
    const std::string temp = target + ".tmp-" + std::to_string(::getpid());
    auto fail = [&](const char* step) {
        oxulog::warning("Settings: cannot write " + path.toStdString() + " (" + step + "): " + std::strerror(errno));
        return false;
    };
    // The mode given to open is masked by the umask and ignored for a file that already exists,
    // hence the fchmod that follows.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("create");
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    // A write may take fewer bytes than asked or be interrupted; the loop resumes where it
    // stopped.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail("write");
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced) {
        ::unlink(temp.c_str());
        return fail("sync");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail("replace");
    }
    return true;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    std::lock_guard lock(mutex);
    loadIfNeeded();
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool UserDefaults::setString(const std::string& key, const std::string& text) {
    std::lock_guard lock(mutex);
    loadIfNeeded();
    // A failed write leaves the stored values as they were, since only the copy changed. Setting a
    // key to the value it already has still rewrites the file.
    auto next = values;
    next[key] = text;
    if (!writeLocked(next)) return false;
    values = std::move(next);
    return true;
}

bool UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex);
    loadIfNeeded();
    // Removing a key that is not there succeeds without touching the file.
    if (values.find(key) == values.end()) return true;
    auto next = values;
    next.erase(key);
    if (!writeLocked(next)) return false;
    values = std::move(next);
    return true;
}
