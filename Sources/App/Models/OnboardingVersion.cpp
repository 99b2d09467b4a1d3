/*
 * Reads and writes one onboarding page set as a JSON object with a version string and a data array
 * whose pages are OnboardingItem records.
 */
#include "OnboardingVersion.h"

OnboardingVersion OnboardingVersion::fromJson(const Json& json) {
    strictjson::requireObject(json, "OnboardingVersion");
    OnboardingVersion set;
    set.version = strictjson::string(json, "version");
    set.data = strictjson::list<OnboardingItem>(json, "data", 0);
    return set;
}

Json OnboardingVersion::toJson() const {
    Json json = Json::object();
    json["version"] = version;
    json["data"] = strictjson::toJsonArray(data);
    return json;
}
