#pragma once

#include "Audio/AudioCapture.h"

#include <functional>

// A microphone a test drives: it hands the tap whatever samples the test says it heard.
class FakeAudioCapture : public AudioCapture {
public:
    VoidResult availability() const override { return available; }
    VoidResult start(Tap newTap) override {
        ++starts;
        if (tap) ++overlappingStarts;  // a second tap on a running microphone
        if (!available) return available.error();
        if (!startResult) return startResult;
        tap = std::move(newTap);
        return Unit{};
    }
    void stop() override {
        tap = nullptr;
        if (whileStopping) whileStopping();
    }
    bool isRunning() const override { return tap != nullptr; }

    void hear(std::size_t sampleCount) {
        if (tap) tap(std::vector<std::int16_t>(sampleCount, 0));
    }

    VoidResult available = Unit{};
    VoidResult startResult = Unit{};
    int starts = 0;
    int overlappingStarts = 0;
    // Runs inside stop(), as the events a real device's teardown lets through.
    std::function<void()> whileStopping;

private:
    Tap tap;
};
