/*
 * Maps the two service keys to and from JSON under their own names, and renders them for logs with
 * both values passed through oxulog::redacted.
 */
#include "APIKeyModel.h"

#include "ModelText.h"
#include "Foundation/Log.h"

APIKeyModel APIKeyModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "APIKeyModel");
    return APIKeyModel{
        .openai = strictjson::string(json, "openai"),
        .replicate = strictjson::string(json, "replicate"),
    };
}

Json APIKeyModel::toJson() const {
    Json json = Json::object();
    json["openai"] = openai;
    json["replicate"] = replicate;
    return json;
}

std::string APIKeyModel::debugDescription() const {
    return "APIKeyModel(openai: " + oxulog::redacted(openai) +
           ", replicate: " + oxulog::redacted(replicate) + ")";
}
