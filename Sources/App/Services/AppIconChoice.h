#pragma once

#include "Foundation/Error.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class UserDefaultService;

// The app's two icons, "AppIcon_1" (the primary one) and "AppIcon_2", and the stored choice
// (the "iconAppPicked" setting). Only declared names ever reach the icon service: a stored name
// outside the list counts as the first.
class AppIconChoice {
public:
    using Completion = std::function<void(const std::optional<Error>& error)>;

    static const std::vector<std::string>& names();
    // The declared name for a stored one: itself when declared, else the first.
    static std::string declaredName(const std::string& stored);

    // Declares the icons to the icon service and shows the stored choice (at start-up).
    static void declareAndApplyStored(UserDefaultService& userDefault);
    // Switches to a declared icon and stores it once the switch has worked; a refused switch
    // leaves the stored choice as it was. completion (optional) gets the outcome.
    static void choose(const std::string& name, UserDefaultService& userDefault, Completion completion = {});
};
