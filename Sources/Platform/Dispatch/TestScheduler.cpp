/*
 * Implements the virtual-time scheduler. schedule and scheduleAfter file each closure under a
 * (time, sequence) key. advanceTo repeatedly takes the earliest item that is due, moves the
 * virtual time up to it and updates any attached clock. It runs the item outside the lock, so the
 * item may itself schedule more work, which the same loop picks up.
 */
#include "TestScheduler.h"

#include "Clock.h"

#include <atomic>

TestScheduler::TestScheduler(std::shared_ptr<TestClock> clock, double start)
    : current(start), clock(std::move(clock)) {
    // clockOffset keeps the clock's reading relative to start. With the clock at 100 and start 0,
    // virtual time 5 later sets the clock to 105.
    if (this->clock) clockOffset = this->clock->now() - start;
}

void TestScheduler::schedule(std::function<void()> work) {
    std::lock_guard lock(mutex);
    queue.emplace(std::make_pair(current, nextSequence++), std::move(work));
}

rx::Disposable TestScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex);
        // A negative delay clamps to zero, so an item is never filed before the current virtual
        // time.
        queue.emplace(std::make_pair(current + std::max(0.0, seconds), nextSequence++),
                      [cancelled, work = std::move(work)] {
                          // Cancelling only sets this flag. The item stays queued and still counts
                          // in pendingCount until advancing reaches it and skips the work.
                          if (!*cancelled) work();
                      });
    }
    return rx::Disposable::create([cancelled] { *cancelled = true; });
}

double TestScheduler::now() const {
    std::lock_guard lock(mutex);
    return current;
}

void TestScheduler::advanceBy(double seconds) { advanceTo(now() + seconds); }

void TestScheduler::advanceTo(double time) {
    while (true) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex);
            auto first = queue.begin();
            if (first == queue.end() || first->first.first > time) {
                if (time > current) current = time;
                if (clock) clock->set(current + clockOffset);
                return;
            }
            if (first->first.first > current) current = first->first.first;
            work = std::move(first->second);
            queue.erase(first);
            if (clock) clock->set(current + clockOffset);
        }
        work();
    }
}

std::size_t TestScheduler::pendingCount() const {
    std::lock_guard lock(mutex);
    return queue.size();
}

void TestScheduler::dropPending() {
    decltype(queue) dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(queue);
    }
    // Destroyed outside the lock: a closure's captures may cancel or schedule on this scheduler.
}
