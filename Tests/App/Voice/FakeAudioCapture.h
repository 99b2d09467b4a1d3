#pragma once

#include "Audio/AudioCapture.h"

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
    void stop() override { tap = nullptr; }
    bool isRunning() const override { return tap != nullptr; }

    void hear(std::size_t sampleCount) {
        if (tap) tap(std::vector<std::int16_t>(sampleCount, 0));
    }

    VoidResult available = Unit{};
    VoidResult startResult = Unit{};
    int starts = 0;
    int overlappingStarts = 0;

private:
    Tap tap;
};
