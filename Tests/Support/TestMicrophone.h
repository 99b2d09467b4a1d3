#pragma once

#include "Audio/AudioCapture.h"

// A microphone the test drives (screens' recognisers are scripted, so nothing is heard), or none.
class TestMicrophone : public AudioCapture {
public:
    explicit TestMicrophone(bool present = true) : present(present) {}
    VoidResult availability() const override {
        if (!present) return Error{"Audio", 1, "No microphone was found."};
        return Unit{};
    }
    VoidResult start(Tap newTap) override {
        if (!present) return Error{"Audio", 1, "No microphone was found."};
        tap = std::move(newTap);
        return Unit{};
    }
    void stop() override { tap = nullptr; }
    bool isRunning() const override { return tap != nullptr; }

private:
    bool present;
    Tap tap;
};
