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
// Markers the app writes to its error output; waitForLine looks for them in everything read from a
// run so far.
const char* lockedLine = "===> Data folder locked: ";
const char* shownLine = "===> Window shown at another start's request";

// The app is expected in the folder above the test binary; SetUp skips every test when it is not
// there.
QString oxuPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../oxu"); }

// One run of the app on an OXU_HOME, offscreen, printing every line. Whatever happens in the
// test, the process is gone when this is (a stopped one is woken to be killed).
class AppRun {
public:
    // The caller's variables are added first, so OXU_HOME, the offscreen platform and debug output
    // set after them always win; OXU_CONFIG_URL is dropped from what the test inherits.
    explicit AppRun(const QString& home, const QStringList& arguments = {}, const std::map<QString, QString>& variables = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables) environment.insert(name, value);
        environment.insert(QStringLiteral("OXU_HOME"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("OXU_DEBUG"), QStringLiteral("1"));
        environment.remove(QStringLiteral("OXU_CONFIG_URL"));
        process.setProcessEnvironment(environment);
        process.start(oxuPath(), arguments);
        process.waitForStarted(10000);
    }
    // A run that has already ended needs nothing; otherwise the kill is followed by a wait of up
    // to 10 s so the process is reaped before the next test.
    ~AppRun() {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished(10000);
    }

    bool printed(const char* text) {
        // The error output is drained into err on each call, so a line split across several reads
        // is still found, and output() can give back the whole text.
        err += process.readAllStandardError();
        return err.contains(text);
    }
    bool waitForLine(const char* text, int timeoutMs = 30000) {
        // The wait also ends when the process exits; the last printed check reads what came after
        // the exit and makes an exit without the line a failure.
        return waitUntil([&] { return printed(text) || process.state() == QProcess::NotRunning; }, timeoutMs) && printed(text);
    }
    bool waitForExit(int timeoutMs = 30000) {
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    bool isRunning() const { return process.state() == QProcess::Running; }
    // The signal goes straight to the process id, so SIGSTOP and the ending signals reach the app
    // itself.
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
QString lockFile(const QString& home) { return QDir(dataFolder(home)).filePath(QStringLiteral("oxu.lock")); }
// The socket name comes from the data folder alone, the same way the app derives it.
QString socketOf(const QString& home) { return SingleInstance::serverNameFor(dataFolder(home), QStringLiteral("oxu")); }

// Every file under the folder with its size and last change.
std::map<QString, QString> filesUnder(const QString& folder) {
    std::map<QString, QString> files;
    // Hidden entries and folders are listed too, through every subfolder.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Each entry maps to "size time", so comparing two maps shows any file made, removed,
        // resized or touched.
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
    // All starts in one test share this home and so one data folder.
    const QString home = TestEnvironment::home();
};
}  // namespace

TEST_F(SecondStart, ShowsTheRunningCopyAndLeavesWithSuccess) {
    AppRun first(home);
    // The first copy owns the data folder once it prints the locked line.
    ASSERT_TRUE(first.waitForLine(lockedLine)) << first.output().toStdString();

    AppRun second(home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.output().toStdString();
    EXPECT_TRUE(second.output().contains(QStringLiteral("already running"))) << second.output().toStdString();
    // The second start never took the folder, yet it made the first copy show its window.
    EXPECT_FALSE(second.printed(lockedLine));
    EXPECT_TRUE(first.waitForLine(shownLine)) << first.output().toStdString();
    EXPECT_TRUE(first.isRunning());
}

TEST_F(SecondStart, TwoStartsAtOnceLeaveOneCopyRunning) {
    AppRun one(home), two(home);
    // Which start loses is not known ahead; the one that exits first is taken as the one that
    // left.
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
    // QProcess::kill sends SIGKILL, so the app gets no chance to remove its lock file or socket.
    first.process.kill();
    ASSERT_TRUE(first.waitForExit());
    // What the killed copy left: its lock file and its socket.
    EXPECT_TRUE(QFileInfo::exists(QDir(dataFolder(home)).filePath(QStringLiteral("oxu.lock"))));
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::serverNameFor(dataFolder(home), QStringLiteral("oxu"))));

    AppRun next(home);
    // The next start takes over despite what the killed copy left.
    ASSERT_TRUE(next.waitForLine(lockedLine)) << next.output().toStdString();
    // It listens on the socket the killed copy left: a start after it finds it.
    AppRun third(home);
    ASSERT_TRUE(third.waitForExit());
    EXPECT_EQ(third.process.exitCode(), 0) << third.output().toStdString();
    EXPECT_TRUE(next.waitForLine(shownLine)) << next.output().toStdString();
}

TEST_F(SecondStart, CopiesOnTwoFoldersRunSideBySide) {
    // The XXXXXX is filled in by QTemporaryDir, and the folder is removed when it goes out of
    // scope.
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
    // The stopped copy still holds the lock and the socket but cannot answer; the destructor wakes
    // it to kill it.
    first.signal(SIGSTOP);
    // The snapshot is taken before the second start so any change it makes to the files shows up.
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
    // With this argument the copy exits on its own after its first frame, going through its normal
    // end.
    AppRun quick(home, {QStringLiteral("--first-frame-exit")});
    ASSERT_TRUE(quick.waitForExit());
    EXPECT_EQ(quick.process.exitCode(), 0) << quick.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(dataFolder(home)).filePath(QStringLiteral("oxu.lock"))));
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::serverNameFor(dataFolder(home), QStringLiteral("oxu"))));

    AppRun next(home);
    EXPECT_TRUE(next.waitForLine(lockedLine)) << next.output().toStdString();
}

// A start from another terminal or login whose runtime folder differs still finds the running copy.
TEST_F(SecondStart, FindsTheRunningCopyWhateverItsRuntimeFolder) {
    AppRun first(home);
    ASSERT_TRUE(first.waitForLine(lockedLine)) << first.output().toStdString();

    QTemporaryDir otherRuntime(QDir::tempPath() + QStringLiteral("/oxu-runtime-XXXXXX"));
    // Only the runtime folder differs; the data folder is the same home.
    AppRun second(home, {}, {{QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path()}});
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process.exitCode(), 0) << second.output().toStdString();
    EXPECT_TRUE(first.waitForLine(shownLine)) << first.output().toStdString();
}

// What a power cut leaves of a lock (created, never written) is no running copy; a lock that
// truly cannot be used is named with what to do, and no process is said to be running.
TEST_F(SecondStart, ALockLeftUnwrittenIsTakenOverAndOneThatCannotBeUsedIsNamed) {
    struct Case {
        const char* name;
        QByteArray contents;  // null: a folder where the lock file should be
        bool runs;
    };
    // QByteArray("") is empty but not null, while the default QByteArray in the third case is
    // null; that difference decides between an empty lock file and a folder in its place.
    for (const Case& c : {Case{"empty lock", QByteArray(""), true}, Case{"garbage lock", QByteArray("\x01\xfe?\n"), true},
                          Case{"folder in the way", {}, false}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own home, so no case sees another case's lock.
        QTemporaryDir caseHome(QDir::tempPath() + QStringLiteral("/oxu-home-XXXXXX"));
        ASSERT_TRUE(QDir().mkpath(dataFolder(caseHome.path())));
        if (c.contents.isNull()) {
            ASSERT_TRUE(QDir().mkpath(lockFile(caseHome.path())));
        } else {
            QFile lock(lockFile(caseHome.path()));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(c.contents);
        }
        AppRun start(caseHome.path());
        // A case that runs ends when its AppRun goes out of scope, which kills it before the next
        // case.
        if (c.runs) {
            EXPECT_TRUE(start.waitForLine(lockedLine)) << start.output().toStdString();
            continue;
        }
        ASSERT_TRUE(start.waitForExit());
        // The start fails with code 1, names the lock file's path, and claims neither a running
        // copy nor a process.
        EXPECT_EQ(start.process.exitCode(), 1);
        const QString said = start.output();
        EXPECT_TRUE(said.contains(lockFile(caseHome.path()))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("already running"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("(process"))) << said.toStdString();
    }
}

// Logout, shutdown, `kill` and Ctrl+C end the app as its window does: the lock and the socket go,
// and the next start runs at once.
TEST_F(SecondStart, ASignalToEndQuitsAsTheWindowDoes) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        // A signal this test was started ignoring (`nohup`) the app inherits, and rightly keeps ignoring.
        struct sigaction inherited {};
        ::sigaction(number, nullptr, &inherited);
        // A signal already ignored on entry is skipped, since the app would keep ignoring it and
        // never exit.
        if (inherited.sa_handler == SIG_IGN) continue;
        AppRun running(home);
        ASSERT_TRUE(running.waitForLine(lockedLine)) << running.output().toStdString();
        running.signal(number);
        ASSERT_TRUE(running.waitForExit());
        EXPECT_EQ(running.process.exitStatus(), QProcess::NormalExit) << running.output().toStdString();
        EXPECT_EQ(running.process.exitCode(), 0);
        // The same home serves every signal in turn, so a lock or socket left by one round would
        // show here and block the next.
        EXPECT_FALSE(QFileInfo::exists(lockFile(home)));
        EXPECT_FALSE(QFileInfo::exists(socketOf(home)));
    }
}
