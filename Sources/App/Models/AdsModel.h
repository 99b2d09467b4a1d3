/*
 * Declares the stored ads state with defaulted member-wise equality, so two states match when
 * their last interstitial times match.
 */
#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The stored ads state (setting "adsConfig").
struct AdsModel {
    std::int64_t interstitialLastTime = 0;

    static AdsModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;

    bool operator==(const AdsModel&) const = default;
};
