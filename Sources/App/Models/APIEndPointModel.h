#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The service locations of configuration key "api_endpoint", each a complete URL.
struct APIEndPointModel {
    std::string chat;
    std::string get_token;
    std::string flux;
    std::string text2speech;

    static APIEndPointModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
