#pragma once

#include "Scheduler.h"

class QObject;

// The app-wide schedulers: main, and serial background, utility and user-interactive queues.
// Tests install a TestScheduler for all four so that time is virtual and order deterministic.
class Schedulers {
public:
    static SchedulerPtr main();
    static SchedulerPtr background();
    static SchedulerPtr utility();
    static SchedulerPtr userInteractive();

    static void install(SchedulerPtr main, SchedulerPtr background, SchedulerPtr utility, SchedulerPtr userInteractive);
    static void installAll(const SchedulerPtr& scheduler) { install(scheduler, scheduler, scheduler, scheduler); }
    static void reset();  // back to the real main queue and background threads
};

// Main-queue conveniences over Schedulers::main().
void dispatchMain(std::function<void()> work);
rx::Disposable dispatchMainAfter(double seconds, std::function<void()> work);
// The same, dropped when context is destroyed before it runs.
void dispatchMain(QObject* context, std::function<void()> work);
rx::Disposable dispatchMainAfter(double seconds, QObject* context, std::function<void()> work);
