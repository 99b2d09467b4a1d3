// From process start to the first painted frame: OXU's launch look against a minimal Qt Widgets
// program that opens one window, each run as a fresh child process, the two taking turns in the same
// run. The figure is the ratio of the medians. Children run offscreen with a fresh OXU_HOME (a first
// launch).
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

double oxuLaunch() { return timeChild(oxuPath(), {QStringLiteral("--first-frame-exit")}); }
double minimalLaunch() { return timeChild(QCoreApplication::applicationFilePath(), {QString::fromLatin1(baselineFlag)}); }

// Each launch of both, in seconds (the runs where a child failed are left out).
std::vector<double> oxuTimes, minimalTimes;

// One launch of each, taking turns at going first, so that machine load falls on both sides
// alike. False when a child failed.
bool launchBoth(int round) {
    double oxu = 0, minimal = 0;
    if (round % 2 == 0) {
        oxu = oxuLaunch();
        minimal = minimalLaunch();
    } else {
        minimal = minimalLaunch();
        oxu = oxuLaunch();
    }
    if (oxu > 0) oxuTimes.push_back(oxu);
    if (minimal > 0) minimalTimes.push_back(minimal);
    return oxu > 0 && minimal > 0;
}

// Both programs launched side by side in every iteration; the iteration time is OXU's, the
// counters give both medians.
void BM_LaunchFirstFrameOxuAndMinimalQtWindow(benchmark::State& state) {
    if (!QFileInfo::exists(oxuPath())) {
        state.SkipWithError("build the oxu target first");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        if (!launchBoth(round++)) {
            state.SkipWithError("child failed");
            return;
        }
        state.SetIterationTime(oxuTimes.back());
    }
    state.counters["oxu_median_ms"] = benchsupport::median(oxuTimes) * 1000;
    state.counters["minimal_median_ms"] = benchsupport::median(minimalTimes) * 1000;
}
BENCHMARK(BM_LaunchFirstFrameOxuAndMinimalQtWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The ratio of the medians, from the benchmark's launches (or launches of its own when the
// benchmark was filtered out).
void printRatio() {
    if (!QFileInfo::exists(oxuPath())) return;
    if (oxuTimes.empty())
        for (int round = 0; round < 15; ++round) launchBoth(round);
    const double a = benchsupport::median(oxuTimes), b = benchsupport::median(minimalTimes);
    std::printf("LaunchFirstFrame: OXU launch look %.1f ms, minimal Qt window %.1f ms (medians of %zu/%zu), ratio %.2f (target <= 2)\n",
                a * 1000, b * 1000, oxuTimes.size(), minimalTimes.size(), b > 0 ? a / b : 0.0);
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
