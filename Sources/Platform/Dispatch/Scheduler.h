#pragma once

#include "Reactive/Disposable.h"

#include <functional>
#include <memory>

// Where and when work runs. Every delay in the app goes through a scheduler so that tests can
// replace it with virtual time (TestScheduler).
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs work as soon as possible, after work scheduled before it.
    virtual void schedule(std::function<void()> work) = 0;
    // Runs work after the delay unless the returned disposable is disposed first.
    virtual rx::Disposable scheduleAfter(double seconds, std::function<void()> work) = 0;
    // The scheduler's own time in seconds (monotonic; virtual on a TestScheduler).
    virtual double now() const = 0;
};

using SchedulerPtr = std::shared_ptr<Scheduler>;
