/*
 * Declares a scheduler backed by one worker thread. Work waits in a std::map keyed by (due time,
 * sequence number). Because std::map orders pairs by their first member, then their second, the
 * work runs in time order and then in the order it was scheduled.
 */
#pragma once

#include "Scheduler.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// A serial background queue: one worker thread runs its work in order.
class SerialQueueScheduler : public Scheduler {
public:
    explicit SerialQueueScheduler(std::string name);
    ~SerialQueueScheduler() override;

    void schedule(std::function<void()> work) override;
    rx::Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    double now() const override;

private:
    void run();

    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> queue;
    std::uint64_t nextSequence = 0;
    bool stopping = false;
    std::thread worker;
};
