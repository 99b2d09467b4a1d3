/*
 * Reads, writes and renders the four endpoint URLs of the configuration. fromJson and toJson use
 * the same four keys, so an object written by toJson reads back with the same values.
 */
#include "APIEndPointModel.h"

#include "ModelText.h"

APIEndPointModel APIEndPointModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "APIEndPointModel");
    return APIEndPointModel{
        .chat = strictjson::string(json, "chat"),
        .get_token = strictjson::string(json, "get_token"),
        .flux = strictjson::string(json, "flux"),
        .text2speech = strictjson::string(json, "text2speech"),
    };
}

Json APIEndPointModel::toJson() const {
    Json json = Json::object();
    json["chat"] = chat;
    json["get_token"] = get_token;
    json["flux"] = flux;
    json["text2speech"] = text2speech;
    return json;
}

std::string APIEndPointModel::debugDescription() const {
    // Each URL is passed through modeltext::quoted, in field order.
    return "APIEndPointModel(chat: " + modeltext::quoted(chat) +
           ", get_token: " + modeltext::quoted(get_token) +
           ", flux: " + modeltext::quoted(flux) +
           ", text2speech: " + modeltext::quoted(text2speech) + ")";
}
