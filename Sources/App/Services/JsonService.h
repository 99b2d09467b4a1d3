#pragma once

#include "Models/OnboardingItem.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Reads the app's JSON resource files.
class JsonService {
public:
    using OnboardingCompletion = std::function<void(std::optional<std::vector<OnboardingItem>>)>;

    static inline const QString onboardingResource = QStringLiteral(":/data_onboarding.json");

    // The pages of the set "onboarding_v1", handed over before it returns. Any failure (no
    // file, unreadable, undecodable, no such set) hands over nothing and says nothing.
    void loadOnboarding(const OnboardingCompletion& completion, const QString& path = onboardingResource) const;
    // The same rule over the file's text.
    static std::optional<std::vector<OnboardingItem>> onboardingPages(std::string_view text);
};
