#pragma once

#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Dispatch/TestScheduler.h"

#include <memory>

// Installs one TestScheduler as every app scheduler and a TestClock that moves with it.
// Restored by the test environment when the test ends.
struct VirtualTime {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<TestScheduler> scheduler = std::make_shared<TestScheduler>(clock);

    VirtualTime() {
        Clock::install(clock);
        Schedulers::installAll(scheduler);
    }
    ~VirtualTime() { scheduler->dropPending(); }
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    void advance(double seconds) { scheduler->advanceBy(seconds); }
    void runUntilIdle() { scheduler->runUntilIdle(); }
};
