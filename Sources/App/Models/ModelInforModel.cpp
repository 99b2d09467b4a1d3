/*
 * Converts the service model record to and from a JSON object of three strings, id, thumb and
 * name, and renders it as text with each value quoted and escaped by modeltext::quoted.
 */
#include "ModelInforModel.h"

#include "ModelText.h"

ModelInforModel ModelInforModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ModelInforModel");
    return ModelInforModel{
        .id = strictjson::string(json, "id"),
        .thumb = strictjson::string(json, "thumb"),
        .name = strictjson::string(json, "name"),
    };
}

Json ModelInforModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["thumb"] = thumb;
    json["name"] = name;
    return json;
}

std::string ModelInforModel::debugDescription() const {
    return "ModelInforModel(id: " + modeltext::quoted(id) +
           ", thumb: " + modeltext::quoted(thumb) +
           ", name: " + modeltext::quoted(name) + ")";
}
