#pragma once

#include "Foundation/Error.h"

#include <optional>

// Told when an AudioService's clip ends: played to the end (no error) or failed.
class AudioServiceDelegate {
public:
    virtual ~AudioServiceDelegate() = default;
    virtual void audioServiceDidFinishPlaying(const std::optional<Error>& error) = 0;
};
