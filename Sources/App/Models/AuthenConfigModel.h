#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The device's service credentials (setting "authenConfig"). Its rendering never shows the token.
struct AuthenConfigModel {
    std::string clientId;
    std::string token;
    std::int64_t createTime = 0;

    static AuthenConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
