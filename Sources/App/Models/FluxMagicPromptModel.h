#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The instruction of the art-prompt rewriting request (configuration key "magic_prompt").
struct FluxMagicPromptModel {
    std::string prompt;

    static FluxMagicPromptModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
