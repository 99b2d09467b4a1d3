/*
 * Holds the process-wide clock behind a mutex. shared() hands out the installed shared_ptr, so a
 * caller keeps its clock alive even if install swaps it. install with null puts a fresh
 * SystemClock back.
 */
#include "Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace {
std::mutex clockMutex;
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

std::shared_ptr<Clock> Clock::shared() {
    std::lock_guard lock(clockMutex);
    return installed();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(clockMutex);
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::int64_t Clock::nowSeconds() { return roundSeconds(shared()->now()); }

// llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t Clock::roundSeconds(double seconds) { return static_cast<std::int64_t>(std::llround(seconds)); }

double SystemClock::now() const {
    using namespace std::chrono;
    // Wall-clock time in seconds, keeping the fraction of a second.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
