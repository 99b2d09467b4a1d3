/*
 * Tests UserDefaults, a string-per-key store kept in a JSON settings file. A new store on the same
 * path reads back what an earlier one wrote, and shared() follows the OXU_HOME folder. Each write
 * goes through a temporary named path + ".tmp-" + the writer's pid; the tests check that a failed
 * write keeps the old file and values and that no temporary is left. A file that cannot be parsed
 * is moved aside with one log line, and load removes temporaries of writers that are gone or old.
 * Concurrent writers must lose no key.
 */
#include "Storage/UserDefaults.h"

#include "Foundation/Log.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {
// The shared store's file, which lies inside the test home.
QString settingsPath() { return UserDefaults::shared().filePath(); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Creates the parent folders first. A failed ASSERT here returns only from this helper.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// 0 on failure never equals 0600, so a missing file fails the mode check.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}
}  // namespace

TEST(UserDefaults, ValuesSurviveANewStoreOnTheSameFile) {
    const QString path = settingsPath();
    EXPECT_TRUE(path.startsWith(TestEnvironment::home()));
    {
        // The first store is destroyed at the end of this block, so the next store has only the
        // file to read.
        UserDefaults store(path);
        EXPECT_FALSE(store.stringForKey("a").has_value());
        EXPECT_TRUE(store.setString("a", "true"));
        EXPECT_TRUE(store.setString("b", "\"\""));
        EXPECT_TRUE(store.setString("c", "{\"x\":\"é/\\u0000\"}"));
        EXPECT_TRUE(store.setString("gone", "1"));
        EXPECT_TRUE(store.removeObject("gone"));
    }
    UserDefaults again(path);
    EXPECT_EQ(again.stringForKey("a"), "true");
    EXPECT_EQ(again.stringForKey("b"), "\"\"");
    EXPECT_EQ(again.stringForKey("c"), "{\"x\":\"é/\\u0000\"}");
    // A removed key stays absent after a reload.
    EXPECT_FALSE(again.stringForKey("gone").has_value());
}

TEST(UserDefaults, SharedStoreFollowsTheHomeFolder) {
    UserDefaults::shared().setString("k", "1");
    const QString first = settingsPath();
    QTemporaryDir other;
    // Pointing OXU_HOME elsewhere moves shared() to another file, where "k" is absent; putting the
    // old value back brings "k" back.
    qputenv("OXU_HOME", other.path().toLocal8Bit());
    EXPECT_NE(settingsPath(), first);
    EXPECT_FALSE(UserDefaults::shared().stringForKey("k").has_value());
    qputenv("OXU_HOME", TestEnvironment::home().toLocal8Bit());
    EXPECT_EQ(UserDefaults::shared().stringForKey("k"), "1");
}

TEST(UserDefaults, FileIsOwnerOnlyEvenUnderAPermissiveUmask) {
    // umask 0 only around the store's creation and write; it is restored before any assert can end
    // the test.
    const mode_t previous = ::umask(0);
    UserDefaults store(settingsPath());
    const bool written = store.setString("token", "\"secret\"");
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(settingsPath()), 0600u);
    // No temporary file is left beside it.
    const QStringList entries = QFileInfo(settingsPath()).dir().entryList(QDir::Files);
    // settings.json alone: the write's temporary file was renamed or removed.
    EXPECT_EQ(entries, QStringList{QStringLiteral("settings.json")});
}

TEST(UserDefaults, AFailedWriteKeepsTheOldFileAndValues) {
    const QString path = settingsPath();
    UserDefaults store(path);
    ASSERT_TRUE(store.setString("a", "1"));
    const QByteArray before = readAll(path);
    // A folder where the temporary file must go makes the write fail, also for root.
    const QString blocker = path + QStringLiteral(".tmp-") + QString::number(::getpid());
    // The child x makes it a non-empty folder under the name the temporary file needs.
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x")));
    EXPECT_FALSE(store.setString("a", "2"));
    // removeObject writes the file too, so it fails the same way.
    EXPECT_FALSE(store.removeObject("a"));
    QDir(blocker).removeRecursively();
    // After the blocker goes, the file's bytes, the store's value and a fresh read all still give
    // "1".
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(store.stringForKey("a"), "1");
    EXPECT_EQ(UserDefaults(path).stringForKey("a"), "1");
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideNotEmptied) {
    struct Case { const char* name; QByteArray content; };
    // Bad JSON, a non-object top level and a non-string member each count as unreadable.
    for (const auto& c : {Case{"not JSON", "{\"a\": \"1\""}, Case{"not an object", "[\"a\"]"},
                          Case{"member not a text", "{\"a\": true}"}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        writeRaw(path, c.content);
        std::vector<std::string> lines;
        // setSink returns the previous sink, restored below, so only this load's log lines are
        // collected.
        auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
        UserDefaults store(path);
        EXPECT_FALSE(store.stringForKey("a").has_value());
        oxulog::setSink(previous);
        // One line, saying where the file was kept.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("kept as"), std::string::npos);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("settings.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1);
        // The set-aside copy keeps the unreadable bytes as they were.
        EXPECT_EQ(readAll(dir.filePath(aside[0])), c.content);
        // The store goes on working with a fresh file.
        EXPECT_TRUE(store.setString("b", "2"));
        EXPECT_EQ(UserDefaults(path).stringForKey("b"), "2");
    }
}

// 8 × 25 = 200 distinct keys; a fresh store must read every one from the file, so no write may
// overwrite another's key.
TEST(UserDefaults, ConcurrentWritersLoseNothing) {
    UserDefaults store(settingsPath());
    constexpr int threads = 8, perThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&store, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                store.setString(key, std::to_string(i));
                store.stringForKey(key);
            }
        });
    }
    for (auto& w : workers) w.join();
    UserDefaults reread(settingsPath());
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i)
            EXPECT_EQ(reread.stringForKey("k" + std::to_string(t) + "_" + std::to_string(i)), std::to_string(i));
}

// At load, a temporary is removed when its pid is gone or it is an hour old; a name without a pid
// is left alone.
TEST(UserDefaults, UnfinishedWritesOfGoneWritersAreRemovedAtLoad) {
    const QString path = QDir(TestEnvironment::home()).filePath(QStringLiteral("config/settings.json"));
    writeRaw(path, R"({"authenConfig":"{\"token\":\"t\"}"})");
    // A process that has ended: its pid is free.
    const pid_t child = ::fork();
    // The child exits at once; waitpid reaps it, so its pid no longer names a running process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);

    struct Case {
        const char* name;
        QString file;
        bool stale;  // removed at load
        bool old;
    };
    // The parent's pid is alive and recent, so its file stays. pid 1 is alive but its file is aged
    // below, so it goes. ".tmp-notes" has no pid and stays though old.
    const Case cases[] = {
        {"a writer that is gone", path + QStringLiteral(".tmp-") + QString::number(child), true, false},
        {"a live writer, just now", path + QStringLiteral(".tmp-") + QString::number(::getppid()), false, false},
        {"a live pid, but an hour old", path + QStringLiteral(".tmp-1"), true, true},
        {"not a write of ours", path + QStringLiteral(".tmp-notes"), false, true},
    };
    for (const Case& c : cases) {
        writeRaw(c.file, R"({"authenConfig":"{\"token\":\"copy\"}"})");
        if (c.old) {
            QFile file(c.file);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Sets the modification time back 3600 s, an hour.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
    }
    UserDefaults store(path);
    // The real settings file still loads beside all the temporaries.
    ASSERT_TRUE(store.stringForKey("authenConfig").has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFile::exists(c.file), !c.stale);
    }
}
