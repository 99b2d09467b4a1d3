#pragma once

#include "Foundation/StrictJson.h"

#include <string>

// One onboarding page of the resource file: a label (never shown) and the picture's name.
struct OnboardingItem {
    std::string title;
    std::string thumb;

    static OnboardingItem fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const OnboardingItem&) const = default;
};
