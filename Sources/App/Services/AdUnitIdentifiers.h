#pragma once

#include <string>

// The ad unit ids the app loads, read from the environment so that a build can point at a
// real account; the defaults are the network's test units.
//   OXU_AD_UNIT_APP_OPEN, OXU_AD_UNIT_INTERSTITIAL, OXU_AD_UNIT_INTERSTITIAL_FALLBACK
class AdUnitIdentifiers {
public:
    static std::string appOpen();
    static std::string interstitial();
    static std::string interstitialFallback();
};
