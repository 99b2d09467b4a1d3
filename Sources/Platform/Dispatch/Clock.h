#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// "Now" as seconds since 1970. The shared clock is the system clock unless a test installs
// another (TestClock).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    static std::shared_ptr<Clock> shared();
    static void install(std::shared_ptr<Clock> clock);  // nullptr restores the system clock

    // The shared clock's time in whole seconds, halves rounded away from zero.
    static std::int64_t nowSeconds();
    static std::int64_t roundSeconds(double seconds);
};

class SystemClock : public Clock {
public:
    double now() const override;
};

class TestClock : public Clock {
public:
    explicit TestClock(double start = 1'700'000'000.0) : current(start) {}
    double now() const override { return current.load(); }
    void set(double seconds) { current = seconds; }
    void advance(double seconds) { current = current.load() + seconds; }

private:
    std::atomic<double> current;
};
