/*
 * Holds the four app-wide schedulers in one struct behind a mutex. They are created on first use
 * as a main-thread scheduler and three named serial queues. The getters return a shared_ptr copy,
 * so a caller's scheduler outlives a later install or reset. The dispatchMain helpers look up
 * Schedulers::main() when called, so they follow whatever is installed, and the context forms wrap
 * the work with whileAlive.
 */
#include "Schedulers.h"

#include "CallerGuard.h"
#include "MainScheduler.h"
#include "SerialQueueScheduler.h"

#include <mutex>

namespace {
struct Installed {
    SchedulerPtr main, background, utility, userInteractive;
};

std::mutex schedulersMutex;

Installed defaults() {
    return {std::make_shared<MainScheduler>(), std::make_shared<SerialQueueScheduler>("background"),
            std::make_shared<SerialQueueScheduler>("utility"), std::make_shared<SerialQueueScheduler>("userInteractive")};
}

Installed& current() {
    // The defaults start their queue threads at the first call of any getter.
    static Installed installed = defaults();
    return installed;
}
}  // namespace

SchedulerPtr Schedulers::main() {
    std::lock_guard lock(schedulersMutex);
    return current().main;
}
SchedulerPtr Schedulers::background() {
    std::lock_guard lock(schedulersMutex);
    return current().background;
}
SchedulerPtr Schedulers::utility() {
    std::lock_guard lock(schedulersMutex);
    return current().utility;
}
SchedulerPtr Schedulers::userInteractive() {
    std::lock_guard lock(schedulersMutex);
    return current().userInteractive;
}

void Schedulers::install(SchedulerPtr main, SchedulerPtr background, SchedulerPtr utility, SchedulerPtr userInteractive) {
    std::lock_guard lock(schedulersMutex);
    // The previous schedulers are released while the lock is held; install does not move them out
    // first as reset does.
    current() = {std::move(main), std::move(background), std::move(utility), std::move(userInteractive)};
}

void Schedulers::reset() {
    // Built before locking, since each serial queue starts a thread.
    Installed fresh = defaults();
    Installed old;
    {
        std::lock_guard lock(schedulersMutex);
        old = std::move(current());
        current() = std::move(fresh);
    }
    // old threads join here, outside the lock
}

void dispatchMain(std::function<void()> work) { Schedulers::main()->schedule(std::move(work)); }

rx::Disposable dispatchMainAfter(double seconds, std::function<void()> work) {
    return Schedulers::main()->scheduleAfter(seconds, std::move(work));
}

// When context is destroyed before the work runs, the work is skipped, but it stays queued until
// then.
void dispatchMain(QObject* context, std::function<void()> work) { dispatchMain(whileAlive(context, std::move(work))); }

rx::Disposable dispatchMainAfter(double seconds, QObject* context, std::function<void()> work) {
    return dispatchMainAfter(seconds, whileAlive(context, std::move(work)));
}
