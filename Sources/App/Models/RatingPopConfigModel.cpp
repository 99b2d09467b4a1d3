/*
 * Reads and writes the stored rating-prompt state as a JSON object of two flags and a 64-bit chat
 * count, and renders it for debugging with the flags as true or false and the count in decimal.
 */
#include "RatingPopConfigModel.h"

#include "ModelText.h"

RatingPopConfigModel RatingPopConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RatingPopConfigModel");
    return RatingPopConfigModel{
        .isFirstHome = strictjson::boolean(json, "isFirstHome"),
        .count_chat = strictjson::int64(json, "count_chat"),
        .didShow = strictjson::boolean(json, "didShow"),
    };
}

Json RatingPopConfigModel::toJson() const {
    Json json = Json::object();
    json["isFirstHome"] = isFirstHome;
    json["count_chat"] = count_chat;
    json["didShow"] = didShow;
    return json;
}

std::string RatingPopConfigModel::debugDescription() const {
    return "RatingPopConfigModel(isFirstHome: " + modeltext::boolean(isFirstHome) +
           ", count_chat: " + std::to_string(count_chat) +
           ", didShow: " + modeltext::boolean(didShow) + ")";
}
