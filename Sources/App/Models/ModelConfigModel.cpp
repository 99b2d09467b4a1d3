/*
 * Reads and writes the model catalogue as a JSON object with a name and a list of versions, and
 * renders it for debugging as ModelConfigModel(name: "...", versions: [...]) with each version's
 * own rendering.
 */
#include "ModelConfigModel.h"

#include "ModelText.h"

ModelConfigModel ModelConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ModelConfigModel");
    return ModelConfigModel{
        .name = strictjson::string(json, "name"),
        .versions = strictjson::list<ModelVersionModel>(json, "versions", 0),
    };
}

Json ModelConfigModel::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["versions"] = strictjson::toJsonArray(versions);
    return json;
}

std::string ModelConfigModel::debugDescription() const {
    return "ModelConfigModel(name: " + modeltext::quoted(name) +
           ", versions: " + modeltext::list(versions) + ")";
}
