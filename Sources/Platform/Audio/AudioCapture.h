#pragma once

#include "Foundation/Result.h"

#include <cstdint>
#include <functional>
#include <vector>

// A source of speech audio: 16 kHz, mono, signed 16-bit samples, handed to a tap in blocks.
// Called on the main thread; the tap runs there too.
class AudioCapture {
public:
    using Tap = std::function<void(std::vector<std::int16_t> samples)>;

    static constexpr int sampleRate = 16000;

    virtual ~AudioCapture() = default;
    // Whether capture can start at all (an error when the machine has no microphone).
    virtual VoidResult availability() const = 0;
    virtual VoidResult start(Tap tap) = 0;
    // Harmless when not running. No tap call follows it.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};
