#include "EventLoop.h"
#include "System/SingleInstance.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSignalSpy>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <future>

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

// The lock file a copy of this program would have left, written as QLockFile writes one but
// held by no one.
void writeUnheldLock(const QString& folder, qint64 pid) {
    QFile file(QDir(folder).filePath(lockName + QStringLiteral(".lock")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
               '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
               QSysInfo::bootUniqueId() + '\n');
}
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

// What a copy that was killed leaves behind never keeps the next one from running.
TEST(SingleInstance, WhatADeadOwnerLeftIsTakenOver) {
    struct Case {
        const char* name;
        qint64 lockPid;  // 0: no lock file
        bool socketLeft;
    };
    // This process's own id stands for an id reused since by another copy of the program: the
    // process lives and has the right name, but holds no lock.
    const qint64 reusedPid = QCoreApplication::applicationPid();
    const qint64 deadPid = 4194303;  // above the kernel's largest process id on a default system
    for (const Case& c : {Case{"lock of a process gone", deadPid, false}, Case{"lock of a reused process id", reusedPid, false},
                          Case{"socket file left", 0, true}, Case{"both left", reusedPid, true}}) {
        SCOPED_TRACE(c.name);
        const QString folder = folderIn(QString::fromLatin1(c.name));
        if (c.lockPid) writeUnheldLock(folder, c.lockPid);
        const QString socket = SingleInstance::serverNameFor(folder, lockName);
        if (c.socketLeft) {
            QFile left(socket);
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        }
        SingleInstance next(folder, lockName);
        EXPECT_EQ(next.claim(2s), SingleInstance::Claim::owner);
        EXPECT_TRUE(next.isListening());
        EXPECT_EQ(next.lockOwnerPid(), QCoreApplication::applicationPid());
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

TEST(SingleInstance, AFolderWhereNoLockCanBeMadeIsSaidSo) {
    // A file where the folder should be: no lock file can be created in it (root included).
    const QString notAFolder = QDir(TestEnvironment::home()).filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SingleInstance instance(notAFolder, lockName);
    EXPECT_EQ(instance.claim(1s), SingleInstance::Claim::lockUnavailable);
}
