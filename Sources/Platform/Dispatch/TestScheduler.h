#pragma once

#include "Scheduler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class TestClock;

// Virtual time for tests: nothing runs until the test advances the clock. Work scheduled "now"
// runs on the next advance (advanceBy(0) runs it). Work runs in time order, then in the order it
// was scheduled. An attached TestClock moves along with the virtual time.
class TestScheduler : public Scheduler {
public:
    explicit TestScheduler(std::shared_ptr<TestClock> clock = nullptr, double start = 0);

    void schedule(std::function<void()> work) override;
    rx::Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    double now() const override;

    void advanceBy(double seconds);
    void advanceTo(double time);
    // Runs everything that is due now, including work that due work schedules for now.
    void runUntilIdle() { advanceBy(0); }
    std::size_t pendingCount() const;
    // Forgets every queued work item without running it. Queued closures may hold their owners
    // (and through them this scheduler): a test that ends with work still queued drops it here.
    void dropPending();

private:
    mutable std::mutex mutex;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> queue;
    std::uint64_t nextSequence = 0;
    double current;
    std::shared_ptr<TestClock> clock;
    double clockOffset = 0;
};
