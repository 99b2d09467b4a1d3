/*
 * Declares the rating-prompt state record: two flags and a chat counter, all defaulting to false
 * or zero, with JSON conversion, rendering and equality.
 */
#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The stored rating-prompt state (setting "ratingConfig").
struct RatingPopConfigModel {
    bool isFirstHome = false;
    std::int64_t count_chat = 0;
    bool didShow = false;

    static RatingPopConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;

    bool operator==(const RatingPopConfigModel&) const = default;
};
