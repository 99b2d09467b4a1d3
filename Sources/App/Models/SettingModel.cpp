/*
 * Reads and writes one settings row as a JSON object of three strings, id, name and thumb, and
 * writes back the same keys.
 */
#include "SettingModel.h"

SettingModel SettingModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "SettingModel");
    return SettingModel{
        .id = strictjson::string(json, "id"),
        .name = strictjson::string(json, "name"),
        .thumb = strictjson::string(json, "thumb"),
    };
}

Json SettingModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["thumb"] = thumb;
    return json;
}
