#include "AppDelegate.h"
#include "AppLaunch.h"
#include "QuitGuard.h"

#include "Foundation/AppPaths.h"
#include "Foundation/Log.h"
#include "Services/ModelManagerImpl.h"
#include "System/QuitSignals.h"
#include "System/SingleInstance.h"
#include "Widgets/NestedLoops.h"
#include "Widgets/Screen.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace {
// Prints the monotonic clock at the window's first paint ("first-frame <ns>") and quits
// (launch benchmarks compare it with when they started the process).
class FirstFrameExit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done = false;
};

// How long a second start waits for the running copy to answer before calling it hung.
constexpr std::chrono::seconds runningCopyPatience{5};

// Brings the window forward at a later start's request: out of the minimised state (a maximised
// window stays maximised), raised and active.
void showWindow(QWidget* window) {
    oxulog::line("===> Window shown at another start's request");
    if (!window) return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// Whether this start runs the app: only one copy runs per data folder. Anything else has been
// said on the terminal; `exitCode` is what the process ends with.
bool ownsDataFolder(const SingleInstance& instance, SingleInstance::Claim claim, const QString& dataFolder, int& exitCode) {
    const std::string folder = QDir::toNativeSeparators(dataFolder).toStdString();
    switch (claim) {
    case SingleInstance::Claim::owner:
        oxulog::line("===> Data folder locked: " + folder);
        if (!instance.isListening())
            oxulog::warning("Error: OXU cannot listen on " + instance.serverName().toStdString() +
                         "; starting it again will report this copy as not answering");
        return true;
    case SingleInstance::Claim::runningCopyShown:
        oxulog::line("===> OXU is already running on " + folder + "; its window was asked to come forward");
        exitCode = 0;
        return false;
    case SingleInstance::Claim::runningCopyNotAnswering: {
        // Only a live process holds the lock; it is named when the lock file says which one.
        const qint64 pid = instance.lockOwnerPid();
        const std::string holder = pid > 0 ? " (process " + std::to_string(pid) + ")"
                                           : " (the process holding " + instance.lockFilePath().toStdString() + ")";
        oxulog::warning("Error: OXU is already running on " + folder + holder +
                     " but does not answer. Close it, or end that process, and start OXU again.");
        exitCode = 1;
        return false;
    }
    case SingleInstance::Claim::lockUnavailable:
        oxulog::warning("Error: OXU cannot use its lock file " + instance.lockFilePath().toStdString() + " (" +
                     instance.lockProblem().toStdString() +
                     ") and does not start. Remove it if it is not a plain file, make sure OXU may create and write "
                     "it, and start OXU again.");
        exitCode = 1;
        return false;
    }
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption firstFrameExit(QStringLiteral("first-frame-exit"));
    firstFrameExit.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(firstFrameExit);
    parser.process(app);

    // Before anything reads or writes the data: a second copy over the same folders would
    // overwrite the first one's settings and history with its own older view of them.
    const QString dataFolder = apppaths::dataDir();
    SingleInstance instance(dataFolder, QStringLiteral("oxu"));
    const SingleInstance::Claim claim = instance.claim(runningCopyPatience);
    // From the moment the folder is this copy's, logout, shutdown, `kill` and Ctrl+C end the app
    // as closing its window does: what was sent is stored, one more try is made at a history
    // another program holds locked, the event loop ends and the lock goes with `instance`. (A
    // start that does not run the app has nothing to finish.)
    AppDelegate* launched = nullptr;
    QuitGuard quitGuard([&launched]() -> ModelManagerImpl* {
        return launched && launched->isLaunchFinished() ? &ModelManagerImpl::shared() : nullptr;
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &quitGuard, &QuitGuard::finish);
    std::optional<QuitSignals> quitSignals;
    if (claim == SingleInstance::Claim::owner) {
        quitSignals.emplace();
        quitGuard.listenTo(*quitSignals);
    }
    if (int exitCode = 0; !ownsDataFolder(instance, claim, dataFolder, exitCode)) return exitCode;
    AppLaunch::prepareApplication();

    AppDelegate delegate;
    launched = &delegate;
    QObject::connect(&instance, &SingleInstance::showRequested, &delegate, [&delegate] { showWindow(delegate.window); });
    if (parser.isSet(firstFrameExit)) {
        // Watching from before the window is shown: its very first paint counts.
        auto* watcher = new FirstFrameExit(&app);
        delegate.makeWindow = [watcher] {
            auto* window = new ui::Window();
            window->installEventFilter(watcher);
            return window;
        };
        delegate.didFinishLaunching();
        return ui::execApplication();
    }
    delegate.didFinishLaunching();
    quitGuard.watchWindow(delegate.window);
    AppLaunch::startAfterLaunch(delegate);
    // An end that came by the application's own quit (aboutToQuit) has its status only on the guard.
    const int status = ui::execApplication();
    return status != 0 ? status : quitGuard.exitCode();
}
