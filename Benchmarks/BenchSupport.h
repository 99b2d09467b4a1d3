#pragma once

// Shared pieces of the benchmark programs: the median of a set of timings and the usual main.

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace benchsupport {

// The middle value (the upper one of an even count); 0 when there is none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The median time of `rounds` runs of `once`, in microseconds.
template <class F>
double medianMicros(int rounds, F&& once) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        once();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

// The medians of `rounds` measurements each of two sides (each call returns its own figure). The
// sides take turns, and turns at going first, so that whatever else the machine does falls on
// both alike; two medians measured in separate blocks would also measure how the load changed
// between the blocks.
struct SideBySide {
    double first = 0;
    double second = 0;
};
template <class A, class B>
SideBySide medianSideBySide(int rounds, A&& measureFirst, B&& measureSecond) {
    std::vector<double> first, second;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            first.push_back(measureFirst());
            second.push_back(measureSecond());
        } else {
            second.push_back(measureSecond());
            first.push_back(measureFirst());
        }
    }
    return {median(first), median(second)};
}

// The time of one run of `once`, in microseconds.
template <class F>
double micros(F&& once) {
    const auto start = std::chrono::steady_clock::now();
    once();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The median times of `rounds` runs each of two sides, taking turns, in microseconds.
template <class A, class B>
SideBySide medianMicrosSideBySide(int rounds, A&& onceFirst, B&& onceSecond) {
    return medianSideBySide(rounds, [&] { return micros(onceFirst); }, [&] { return micros(onceSecond); });
}

// Runs the registered benchmarks inside a Qt application of type App. Widget benchmarks pass
// offscreen: they then draw on the offscreen platform unless QT_QPA_PLATFORM names another.
template <class App>
int runBenchmarks(int argc, char** argv, bool offscreen = false) {
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
