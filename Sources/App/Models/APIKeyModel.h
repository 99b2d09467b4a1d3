#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// Service credentials of configuration key "api_keys". Its rendering never shows a secret.
struct APIKeyModel {
    std::string openai;
    std::string replicate;

    static APIKeyModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
