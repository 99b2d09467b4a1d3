#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The read-aloud voice and the mute flag (setting "voiceConfig").
struct VoiceConfigModel {
    std::string voiceID;
    bool isMute = false;

    static VoiceConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;

    bool operator==(const VoiceConfigModel&) const = default;
};
