// The built app started as real processes over one data folder: one copy runs per folder.
#include "EventLoop.h"
#include "System/SingleInstance.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {
const char* lockedLine = "===> Data folder locked: ";
const char* shownLine = "===> Window shown at another start's request";

QString oxuPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../oxu"); }

// One run of the app on an OXU_HOME, offscreen, printing every line. Whatever happens in the
// test, the process is gone when this is (a stopped one is woken to be killed).
class AppRun {
public:
    explicit AppRun(const QString& home, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OXU_HOME"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("OXU_DEBUG"), QStringLiteral("1"));
        environment.remove(QStringLiteral("OXU_CONFIG_URL"));
        process.setProcessEnvironment(environment);
        process.start(oxuPath(), arguments);
        process.waitForStarted(10000);
    }
    ~AppRun() {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished(10000);
    }

    bool printed(const char* text) {
        err += process.readAllStandardError();
        return err.contains(text);
    }
    bool waitForLine(const char* text, int timeoutMs = 30000) {
        return waitUntil([&] { return printed(text) || process.state() == QProcess::NotRunning; }, timeoutMs) && printed(text);
    }
    bool waitForExit(int timeoutMs = 30000) {
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    bool isRunning() const { return process.state() == QProcess::Running; }
    void signal(int number) { ::kill(static_cast<pid_t>(process.processId()), number); }
    QString output() {
        err += process.readAllStandardError();
        return QString::fromUtf8(err);
    }

    QProcess process;

private:
    QByteArray err;
};

QString dataFolder(const QString& home) { return QDir(home).filePath(QStringLiteral("data")); }

// Every file under the folder with its size and last change.
std::map<QString, QString> filesUnder(const QString& folder) {
    std::map<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files[info.filePath()] = QString::number(info.size()) + QLatin1Char(' ') +
                                 QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return files;
}

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(oxuPath())) GTEST_SKIP() << "build the oxu target first";
    }
    const QString home = TestEnvironment::home();
};
}  // namespace

TEST_F(SecondStart, ShowsTheRunningCopyAndLeavesWithSuccess) {
    AppRun first(home);
    ASSERT_TRUE(first.waitForLine(lockedLine)) << first.output().toStdString();

    AppRun second(home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.output().toStdString();
    EXPECT_TRUE(second.output().contains(QStringLiteral("already running"))) << second.output().toStdString();
    EXPECT_FALSE(second.printed(lockedLine));
    EXPECT_TRUE(first.waitForLine(shownLine)) << first.output().toStdString();
    EXPECT_TRUE(first.isRunning());
}

TEST_F(SecondStart, TwoStartsAtOnceLeaveOneCopyRunning) {
    AppRun one(home), two(home);
    ASSERT_TRUE(waitUntil([&] { return !one.isRunning() || !two.isRunning(); }, 30000));
    AppRun& left = one.isRunning() ? two : one;
    AppRun& running = one.isRunning() ? one : two;
    ASSERT_TRUE(left.waitForExit());
    EXPECT_EQ(left.process.exitCode(), 0) << left.output().toStdString();
    EXPECT_TRUE(running.waitForLine(shownLine)) << running.output().toStdString();
    EXPECT_TRUE(running.isRunning());
}

TEST_F(SecondStart, AfterTheRunningCopyIsKilledTheNextStartRuns) {
    AppRun first(home);
    ASSERT_TRUE(first.waitForLine(lockedLine)) << first.output().toStdString();
    first.process.kill();
    ASSERT_TRUE(first.waitForExit());
    // What the killed copy left: its lock file and its socket.
    EXPECT_TRUE(QFileInfo::exists(QDir(dataFolder(home)).filePath(QStringLiteral("oxu.lock"))));
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::serverNameFor(dataFolder(home), QStringLiteral("oxu"))));

    AppRun next(home);
    ASSERT_TRUE(next.waitForLine(lockedLine)) << next.output().toStdString();
    // It listens on the socket the killed copy left: a start after it finds it.
    AppRun third(home);
    ASSERT_TRUE(third.waitForExit());
    EXPECT_EQ(third.process.exitCode(), 0) << third.output().toStdString();
    EXPECT_TRUE(next.waitForLine(shownLine)) << next.output().toStdString();
}

TEST_F(SecondStart, CopiesOnTwoFoldersRunSideBySide) {
    QTemporaryDir otherHome(QDir::tempPath() + QStringLiteral("/oxu-home-XXXXXX"));
    AppRun one(home), two(otherHome.path());
    ASSERT_TRUE(one.waitForLine(lockedLine)) << one.output().toStdString();
    ASSERT_TRUE(two.waitForLine(lockedLine)) << two.output().toStdString();
    EXPECT_TRUE(one.isRunning());
    EXPECT_TRUE(two.isRunning());
}

TEST_F(SecondStart, AHungRunningCopyIsReportedAndTheDataIsLeftAlone) {
    AppRun first(home);
    ASSERT_TRUE(first.waitForLine(lockedLine)) << first.output().toStdString();
    first.signal(SIGSTOP);
    const auto before = filesUnder(home);

    AppRun second(home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.process.exitCode(), 0);
    EXPECT_TRUE(second.output().contains(QStringLiteral("does not answer"))) << second.output().toStdString();
    EXPECT_EQ(filesUnder(home), before) << "the second start touched the data";
    EXPECT_TRUE(first.isRunning());
}

TEST_F(SecondStart, ACopyThatQuitsLeavesTheFolderFree) {
    AppRun quick(home, {QStringLiteral("--first-frame-exit")});
    ASSERT_TRUE(quick.waitForExit());
    EXPECT_EQ(quick.process.exitCode(), 0) << quick.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(dataFolder(home)).filePath(QStringLiteral("oxu.lock"))));
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::serverNameFor(dataFolder(home), QStringLiteral("oxu"))));

    AppRun next(home);
    EXPECT_TRUE(next.waitForLine(lockedLine)) << next.output().toStdString();
}
