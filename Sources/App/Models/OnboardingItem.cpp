/*
 * Reads and writes one onboarding page as a JSON object of its title and picture name, both
 * strings.
 */
#include "OnboardingItem.h"

OnboardingItem OnboardingItem::fromJson(const Json& json) {
    strictjson::requireObject(json, "OnboardingItem");
    return OnboardingItem{.title = strictjson::string(json, "title"), .thumb = strictjson::string(json, "thumb")};
}

Json OnboardingItem::toJson() const {
    Json json = Json::object();
    json["title"] = title;
    json["thumb"] = thumb;
    return json;
}
