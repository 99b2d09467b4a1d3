#include "EventLoop.h"
#include "System/SingleInstance.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <latch>
#include <vector>

using namespace std::chrono_literals;

namespace {
const QString lockName = QStringLiteral("copy");

QString folderIn(const QString& name) {
    const QString path = QDir(TestEnvironment::home()).filePath(name);
    QDir().mkpath(path);
    return path;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// A claim made from another thread while this one keeps answering on its event loop, as a
// second process would make it.
SingleInstance::Claim claimFromAnotherThread(const QString& folder, std::chrono::milliseconds patience) {
    auto later = std::async(std::launch::async, [folder, patience] {
        SingleInstance second(folder, lockName);
        return second.claim(patience);
    });
    EXPECT_TRUE(waitUntil([&] { return later.wait_for(0ms) == std::future_status::ready; }, 20000));
    return later.get();
}

// What a copy of this program would write in its lock file, as QLockFile writes it.
QByteArray lockNaming(qint64 pid) {
    return QByteArray::number(pid) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

QString lockIn(const QString& folder) { return QDir(folder).filePath(lockName + QStringLiteral(".lock")); }

// A lock file held by no one.
void writeUnheldLock(const QString& folder, const QByteArray& contents) {
    QFile file(lockIn(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

// Sets an environment variable for as long as it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : name(name), old(qgetenv(name)), had(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (had) qputenv(name, old);
        else qunsetenv(name);
    }

private:
    const char* name;
    QByteArray old;
    bool had;
};
}  // namespace

TEST(SingleInstance, ALaterClaimAsksTheOwnerToShowItselfAndLeaves) {
    const QString folder = folderIn(QStringLiteral("data"));
    SingleInstance owner(folder, lockName);
    QSignalSpy shown(&owner, &SingleInstance::showRequested);
    ASSERT_EQ(owner.claim(1s), SingleInstance::Claim::owner);
    ASSERT_TRUE(owner.isListening());
    // Owner-only, whatever the umask.
    EXPECT_EQ(modeOf(owner.lockFilePath()), 0600u);
    ASSERT_TRUE(owner.serverName().startsWith(QLatin1Char('/'))) << "the test environment has a runtime folder";
    EXPECT_EQ(modeOf(owner.serverName()) & 077, 0u);

    EXPECT_EQ(claimFromAnotherThread(folder, 10s), SingleInstance::Claim::runningCopyShown);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(claimFromAnotherThread(folder, 10s), SingleInstance::Claim::runningCopyShown);
    EXPECT_EQ(shown.count(), 2);
}

TEST(SingleInstance, AnOwnerThatDoesNotAnswerMakesALaterClaimGiveUp) {
    const QString folder = folderIn(QStringLiteral("data"));
    SingleInstance owner(folder, lockName);
    ASSERT_EQ(owner.claim(1s), SingleInstance::Claim::owner);
    // The owner's thread is busy in this very call: nothing answers.
    SingleInstance second(folder, lockName);
    EXPECT_EQ(second.claim(300ms), SingleInstance::Claim::runningCopyNotAnswering);
    EXPECT_EQ(second.lockOwnerPid(), QCoreApplication::applicationPid());
    EXPECT_TRUE(QFileInfo::exists(owner.lockFilePath())) << "the owner's lock stays";
}

TEST(SingleInstance, AnOwnerGoneLeavesTheFolderFreeForTheNextClaim) {
    const QString folder = folderIn(QStringLiteral("data"));
    auto first = std::make_unique<SingleInstance>(folder, lockName);
    ASSERT_EQ(first->claim(1s), SingleInstance::Claim::owner);
    const QString lockFile = first->lockFilePath(), socket = first->serverName();
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    EXPECT_FALSE(QFileInfo::exists(socket));
    SingleInstance next(folder, lockName);
    EXPECT_EQ(next.claim(1s), SingleInstance::Claim::owner);
}

// What a copy that was killed leaves behind, or a power cut while one was taking the lock, never
// keeps the next one from running: a lock nobody holds is free whatever it says.
TEST(SingleInstance, WhatADeadOwnerLeftIsTakenOver) {
    struct Case {
        const char* name;
        QByteArray lock;  // null: no lock file
        bool socketLeft;
        bool readOnlyFolder;
    };
    // This process's own id stands for an id reused since by another copy of the program: the
    // process lives and has the right name, but holds no lock.
    const QByteArray reusedPid = lockNaming(QCoreApplication::applicationPid());
    const QByteArray deadPid = lockNaming(4194303);  // above the kernel's largest process id on a default system
    for (const Case& c : {Case{"lock of a process gone", deadPid, false, false},
                          Case{"lock of a reused process id", reusedPid, false, false},
                          Case{"socket file left", {}, true, false},
                          Case{"both left", reusedPid, true, false},
                          Case{"empty lock", QByteArray(""), false, false},
                          Case{"lock cut short", QByteArray("41"), false, false},
                          Case{"lock of process 0", lockNaming(0), false, false},
                          Case{"garbage lock", QByteArray("\0\xff\xfe zz\n\n\n", 9), false, false},
                          Case{"lock of a process gone in a read-only folder", deadPid, false, true}}) {
        SCOPED_TRACE(c.name);
        const QString folder = folderIn(QString::fromLatin1(c.name));
        if (!c.lock.isNull()) writeUnheldLock(folder, c.lock);
        const QString socket = SingleInstance::serverNameFor(folder, lockName);
        if (c.socketLeft) {
            QFile left(socket);
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        }
        if (c.readOnlyFolder) QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        {
            SingleInstance next(folder, lockName);
            EXPECT_EQ(next.claim(2s), SingleInstance::Claim::owner);
            EXPECT_TRUE(next.isListening());
            EXPECT_EQ(next.lockOwnerPid(), QCoreApplication::applicationPid());
            // And it holds it: a later claim finds it held.
            SingleInstance later(folder, lockName);
            EXPECT_EQ(later.claim(0ms), SingleInstance::Claim::runningCopyNotAnswering);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Many starts at once over a lock left behind: exactly one of them takes it over, every time.
TEST(SingleInstance, ManyClaimsAtOnceOverAStaleLockLeaveOneOwner) {
    constexpr int rounds = 300, claimants = 8;
    const QString folder = folderIn(QStringLiteral("data"));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        writeUnheldLock(folder, round % 2 ? lockNaming(4194303) : QByteArray());
        std::latch ready(claimants), claimed(claimants);
        std::atomic<int> owners = 0;
        // QThreads: the one that takes the lock listens on its socket there.
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < claimants; ++i) {
            threads.emplace_back(QThread::create([&] {
                SingleInstance instance(folder, lockName);
                ready.arrive_and_wait();
                // No patience: a claim that finds the lock held gives up at once.
                if (instance.claim(0ms) == SingleInstance::Claim::owner) ++owners;
                // Everyone holds on to what they got until all have claimed.
                claimed.arrive_and_wait();
            }));
            threads.back()->start();
        }
        for (const auto& thread : threads) thread->wait();
        ASSERT_EQ(owners.load(), 1);
    }
}

// A later start finds the owner where the owner listens, whatever its own environment says.
TEST(SingleInstance, ALaterClaimFindsTheOwnerWhateverItsRuntimeFolder) {
    const QString folder = folderIn(QStringLiteral("data"));
    SingleInstance owner(folder, lockName);
    QSignalSpy shown(&owner, &SingleInstance::showRequested);
    ASSERT_EQ(owner.claim(1s), SingleInstance::Claim::owner);
    const QString otherRuntime = folderIn(QStringLiteral("other-runtime"));
    for (const QByteArray& runtime : {QFile::encodeName(otherRuntime), QByteArray()}) {
        SCOPED_TRACE(runtime.isNull() ? "no runtime folder" : runtime.constData());
        ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime);
        ASSERT_NE(SingleInstance::serverNameFor(folder, lockName), owner.serverName());
        const int before = shown.count();
        EXPECT_EQ(claimFromAnotherThread(folder, 10s), SingleInstance::Claim::runningCopyShown);
        EXPECT_EQ(shown.count(), before + 1);
    }
}

// Where the lock file says the owner listens is followed only to a private socket of the lock's
// own user: a socket that others may use, or no socket at all, is passed over for this start's
// own name for it.
TEST(SingleInstance, ALaterClaimFollowsTheRecordedSocketOnlyWhenItIsPrivate) {
    const QString folder = folderIn(QStringLiteral("data"));
    SingleInstance owner(folder, lockName);
    QSignalSpy shown(&owner, &SingleInstance::showRequested);
    ASSERT_EQ(owner.claim(1s), SingleInstance::Claim::owner);

    QLocalServer open;
    open.setSocketOptions(QLocalServer::WorldAccessOption);
    const QString openPath = QDir(folderIn(QStringLiteral("elsewhere"))).filePath(QStringLiteral("open"));
    ASSERT_TRUE(open.listen(openPath));
    ASSERT_NE(modeOf(openPath) & 077, 0u);
    const QString plainFile = QDir(folderIn(QStringLiteral("elsewhere"))).filePath(QStringLiteral("plain"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    for (const QString& recorded : {openPath, plainFile, QStringLiteral("relative")}) {
        SCOPED_TRACE(recorded.toStdString());
        // Rewritten in place: the owner still holds the lock.
        QFile lock(owner.lockFilePath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(lockNaming(QCoreApplication::applicationPid()) + QFile::encodeName(recorded) + '\n');
        lock.close();
        const int before = shown.count();
        EXPECT_EQ(claimFromAnotherThread(folder, 10s), SingleInstance::Claim::runningCopyShown);
        EXPECT_EQ(shown.count(), before + 1);
        EXPECT_FALSE(open.hasPendingConnections());
    }
}

TEST(SingleInstance, EachFolderHasItsOwnOwnerAndSocketName) {
    const QString one = folderIn(QStringLiteral("one")), two = folderIn(QStringLiteral("two"));
    const QString link = QDir(TestEnvironment::home()).filePath(QStringLiteral("link-to-one"));
    ASSERT_TRUE(QFile::link(one, link));
    EXPECT_NE(SingleInstance::serverNameFor(one, lockName), SingleInstance::serverNameFor(two, lockName));
    EXPECT_EQ(SingleInstance::serverNameFor(one, lockName), SingleInstance::serverNameFor(link, lockName));
    EXPECT_EQ(SingleInstance::serverNameFor(one, lockName), SingleInstance::serverNameFor(one + QStringLiteral("/"), lockName));

    SingleInstance first(one, lockName), second(two, lockName);
    EXPECT_EQ(first.claim(1s), SingleInstance::Claim::owner);
    EXPECT_EQ(second.claim(1s), SingleInstance::Claim::owner);
}

// A lock that truly cannot be taken is said so, with the system's reason, and names no process.
TEST(SingleInstance, ALockThatCannotBeMadeOrUsedIsSaidSo) {
    // A file where the folder should be: no lock file can be created in it (root included).
    const QString notAFolder = QDir(TestEnvironment::home()).filePath(QStringLiteral("file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    // A folder where the lock file should be.
    const QString folderInTheWay = folderIn(QStringLiteral("folder in the way"));
    ASSERT_TRUE(QDir().mkpath(lockIn(folderInTheWay)));
    // A link where the lock file should be: it is not followed out of the folder.
    const QString linkInTheWay = folderIn(QStringLiteral("link in the way"));
    const QString elsewhere = QDir(TestEnvironment::home()).filePath(QStringLiteral("elsewhere.lock"));
    ASSERT_TRUE(QFile::link(elsewhere, lockIn(linkInTheWay)));
    for (const QString& folder : {notAFolder, folderInTheWay, linkInTheWay}) {
        SCOPED_TRACE(folder.toStdString());
        SingleInstance instance(folder, lockName);
        EXPECT_EQ(instance.claim(1s), SingleInstance::Claim::lockUnavailable);
        EXPECT_FALSE(instance.lockProblem().isEmpty());
        EXPECT_EQ(instance.lockOwnerPid(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}
