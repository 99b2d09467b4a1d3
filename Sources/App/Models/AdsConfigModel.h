#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The interstitial rule: on or off, and the least seconds between two interstitials.
struct InterstitalAdModel {
    bool enable = false;
    std::int64_t time = 0;

    static InterstitalAdModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};

// The remote ads rule (configuration key "ads_config"); "interstital" is spelled so on the wire.
struct AdsConfigModel {
    InterstitalAdModel interstital;

    static AdsConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
