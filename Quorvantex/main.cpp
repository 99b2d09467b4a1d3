#include "AppDelegate.h"
#include "AppLaunch.h"

#include "Widgets/Screen.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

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
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppLaunch::prepareApplication();

    QCommandLineParser parser;
    QCommandLineOption firstFrameExit(QStringLiteral("first-frame-exit"));
    firstFrameExit.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(firstFrameExit);
    parser.process(app);

    AppDelegate delegate;
    if (parser.isSet(firstFrameExit)) {
        // Watching from before the window is shown: its very first paint counts.
        auto* watcher = new FirstFrameExit(&app);
        delegate.makeWindow = [watcher] {
            auto* window = new ui::Window();
            window->installEventFilter(watcher);
            return window;
        };
        delegate.didFinishLaunching();
        return app.exec();
    }
    delegate.didFinishLaunching();
    AppLaunch::startAfterLaunch(delegate);
    return app.exec();
}
