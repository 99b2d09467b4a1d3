// From process start to the first painted frame: OXU's launch look against a minimal Qt Widgets
// program that opens one window, each run as a fresh child process in the same run. The figure
// is the ratio of the medians. Children run offscreen with a fresh OXU_HOME (a first launch).
#include "BenchSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
const char* baselineFlag = "--minimal-window-child";

long long monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The baseline child: one window, gone after its first paint.
int runMinimalWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    struct FirstPaint : QObject {
        bool done = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && !done) {
                done = true;
                std::printf("first-frame %lld\n", monotonicNow());
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            return QObject::eventFilter(watched, event);
        }
    } filter;
    QWidget window;
    window.resize(393, 852);
    window.installEventFilter(&filter);
    window.show();
    return app.exec();
}

QString oxuPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../oxu"); }

// Seconds from starting a child to its first painted frame (which it reports on its output as
// "first-frame <monotonic ns>"), or a negative value when it failed.
double timeChild(const QString& program, const QStringList& arguments) {
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OXU_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("OXU_CONFIG_URL"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    const long long started = monotonicNow();
    child.start(program, arguments);
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return -1;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-frame ")) return (line.mid(12).toLongLong() - started) / 1e9;
    }
    return -1;
}

void runChildBenchmark(benchmark::State& state, const QString& program, const QStringList& arguments) {
    if (!QFileInfo::exists(program)) {
        state.SkipWithError("build the oxu target first");
        return;
    }
    for (auto _ : state) {
        const double seconds = timeChild(program, arguments);
        if (seconds < 0) {
            state.SkipWithError("child failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_OxuLaunchLookFirstFrame(benchmark::State& state) {
    runChildBenchmark(state, oxuPath(), {QStringLiteral("--first-frame-exit")});
}
BENCHMARK(BM_OxuLaunchLookFirstFrame)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_MinimalQtWindowFirstFrame(benchmark::State& state) {
    runChildBenchmark(state, QCoreApplication::applicationFilePath(), {QString::fromLatin1(baselineFlag)});
}
BENCHMARK(BM_MinimalQtWindowFirstFrame)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Alternating runs of both, so that machine load affects them alike; prints the ratio.
void printRatio() {
    if (!QFileInfo::exists(oxuPath())) return;
    std::vector<double> oxu, minimal;
    for (int i = 0; i < 15; ++i) {
        const double a = timeChild(oxuPath(), {QStringLiteral("--first-frame-exit")});
        const double b = timeChild(QCoreApplication::applicationFilePath(), {QString::fromLatin1(baselineFlag)});
        if (a > 0) oxu.push_back(a);
        if (b > 0) minimal.push_back(b);
    }
    const double a = benchsupport::median(oxu), b = benchsupport::median(minimal);
    std::printf("LaunchFirstFrame: OXU launch look %.1f ms, minimal Qt window %.1f ms (medians of %zu/%zu), ratio %.2f (target <= 2)\n",
                a * 1000, b * 1000, oxu.size(), minimal.size(), b > 0 ? a / b : 0.0);
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], baselineFlag) == 0) return runMinimalWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
