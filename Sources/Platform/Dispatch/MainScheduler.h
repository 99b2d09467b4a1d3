#pragma once

#include "Scheduler.h"

// The Qt main thread's event loop: "the main queue". Safe to call from any thread.
class MainScheduler : public Scheduler {
public:
    void schedule(std::function<void()> work) override;
    rx::Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    double now() const override;
};
