/*
 * Declares the seven length limits. Each is a signed 64-bit count that stays zero until fromJson
 * fills it from the configuration.
 */
#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// Maximum text lengths in characters (configuration key "limit_config").
struct LimitConfigModel {
    std::int64_t tutor_name = 0;
    std::int64_t tutor_des = 0;
    std::int64_t tutor_base_prompt = 0;
    std::int64_t task_name = 0;
    std::int64_t task_prompt = 0;
    std::int64_t chat = 0;
    std::int64_t chat_name = 0;

    static LimitConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
