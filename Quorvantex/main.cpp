#include "AppDelegate.h"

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
    QApplication::setApplicationName(QStringLiteral("OXU"));
    QApplication::setApplicationDisplayName(QStringLiteral("OXU"));
    QApplication::setApplicationVersion(QStringLiteral(OXU_VERSION));
    ui::installFontFallback();

    QCommandLineParser parser;
    QCommandLineOption firstFrameExit(QStringLiteral("first-frame-exit"));
    firstFrameExit.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(firstFrameExit);
    parser.process(app);

    AppDelegate delegate;
    delegate.didFinishLaunching();
    if (parser.isSet(firstFrameExit)) {
        if (delegate.window) delegate.window->installEventFilter(new FirstFrameExit(&app));
        return app.exec();
    }
    delegate.followApplicationState();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
    return app.exec();
}
