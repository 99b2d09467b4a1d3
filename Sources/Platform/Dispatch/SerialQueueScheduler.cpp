/*
 * Runs work one item at a time on its own thread, in due-time order. run always takes
 * queue.begin(), the entry with the smallest (due time, sequence) key. schedule's items, due at 0,
 * therefore come before any delayed item, and equal keys keep submission order. run sleeps on the
 * condition variable until woken or until the first item is due, and runs each item with the mutex
 * released. The destructor sets stopping and joins the thread, so items still queued then never
 * run.
 */
#include "SerialQueueScheduler.h"

#include <atomic>
#include <chrono>

namespace {
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SerialQueueScheduler::SerialQueueScheduler(std::string name) : name(std::move(name)) {
    // The thread starts in the body, after name and the other members are ready.
    worker = std::thread([this] { run(); });
}

SerialQueueScheduler::~SerialQueueScheduler() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

void SerialQueueScheduler::schedule(std::function<void()> work) {
    {
        std::lock_guard lock(mutex);
        queue.emplace(std::make_pair(0.0, nextSequence++), std::move(work));
    }
    wake.notify_one();
}

rx::Disposable SerialQueueScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex);
        // A negative delay counts as 0, which is due now.
        queue.emplace(std::make_pair(steadySeconds() + std::max(0.0, seconds), nextSequence++),
                      [cancelled, work = std::move(work)] {
                          if (!*cancelled) work();
                      });
    }
    wake.notify_one();
    return rx::Disposable::create([cancelled] { *cancelled = true; });
}

double SerialQueueScheduler::now() const { return steadySeconds(); }

void SerialQueueScheduler::run() {
    std::unique_lock lock(mutex);
    while (true) {
        // stopping is checked before any queued item, so shutdown does not wait for pending work.
        if (stopping) return;
        if (queue.empty()) {
            wake.wait(lock);
            continue;
        }
        auto first = queue.begin();
        const double due = first->first.first;
        const double current = steadySeconds();
        if (due > current) {
            // An earlier item scheduled during the wait wakes the thread, and the loop looks at
            // the queue again.
            wake.wait_for(lock, std::chrono::duration<double>(due - current));
            continue;
        }
        auto work = std::move(first->second);
        queue.erase(first);
        // The lock is released while work runs, so the work can schedule more items on this queue
        // without blocking.
        lock.unlock();
        work();
        lock.lock();
    }
}
