/*
 * Converts the tutor-drafting prompt pair to and from a JSON object keyed "system" and "user", and
 * renders both texts quoted.
 */
#include "CreateTutorPromptModel.h"

#include "ModelText.h"

CreateTutorPromptModel CreateTutorPromptModel::fromJson(const Json& json) {
    // The object check comes before either key is read.
    strictjson::requireObject(json, "CreateTutorPromptModel");
    return CreateTutorPromptModel{
        .system = strictjson::string(json, "system"),
        .user = strictjson::string(json, "user"),
    };
}

Json CreateTutorPromptModel::toJson() const {
    Json json = Json::object();
    json["system"] = system;
    json["user"] = user;
    return json;
}

std::string CreateTutorPromptModel::debugDescription() const {
    return "CreateTutorPromptModel(system: " + modeltext::quoted(system) +
           ", user: " + modeltext::quoted(user) + ")";
}
