#pragma once

#include "OnboardingItem.h"

#include <string>
#include <vector>

// One page set of the onboarding resource file, named by its version.
struct OnboardingVersion {
    std::string version;
    std::vector<OnboardingItem> data;

    static OnboardingVersion fromJson(const Json& json);
    Json toJson() const;
};
