#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether the home tab may ask for a review.
struct RatingHomeModel {
    bool enable = false;

    static RatingHomeModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};

// Whether, and after how many replies, the conversation screen may show the rating popup.
struct ChatAPIModel {
    bool enable = false;
    std::int64_t count = 0;

    static ChatAPIModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};

// When the review request may appear (configuration key "rating_configs").
struct RatingPopupRCModel {
    RatingHomeModel home;
    ChatAPIModel chat;

    static RatingPopupRCModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
