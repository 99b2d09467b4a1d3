/*
 * Handles the review-request configuration as a JSON object whose "home" and "chat" members are
 * nested objects, each read, written and rendered by its own record. The outer record only
 * delegates, so a change to a key of home or chat stays within that record's methods. Flags print
 * as true or false and the reply count in decimal.
 */
#include "RatingPopupRCModel.h"

#include "ModelText.h"

RatingHomeModel RatingHomeModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RatingHomeModel");
    return RatingHomeModel{
        .enable = strictjson::boolean(json, "enable"),
    };
}

Json RatingHomeModel::toJson() const {
    Json json = Json::object();
    json["enable"] = enable;
    return json;
}

std::string RatingHomeModel::debugDescription() const {
    return "RatingHomeModel(enable: " + modeltext::boolean(enable) + ")";
}

ChatAPIModel ChatAPIModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ChatAPIModel");
    return ChatAPIModel{
        .enable = strictjson::boolean(json, "enable"),
        .count = strictjson::int64(json, "count"),
    };
}

Json ChatAPIModel::toJson() const {
    Json json = Json::object();
    json["enable"] = enable;
    json["count"] = count;
    return json;
}

std::string ChatAPIModel::debugDescription() const {
    return "ChatAPIModel(enable: " + modeltext::boolean(enable) +
           ", count: " + std::to_string(count) + ")";
}

RatingPopupRCModel RatingPopupRCModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RatingPopupRCModel");
    return RatingPopupRCModel{
        .home = RatingHomeModel::fromJson(strictjson::object(json, "home")),
        .chat = ChatAPIModel::fromJson(strictjson::object(json, "chat")),
    };
}

Json RatingPopupRCModel::toJson() const {
    Json json = Json::object();
    json["home"] = home.toJson();
    json["chat"] = chat.toJson();
    return json;
}

// The nested renderings are embedded as they are, e.g. RatingPopupRCModel(home:
// RatingHomeModel(enable: true), chat: ChatAPIModel(enable: false, count: 3)).
std::string RatingPopupRCModel::debugDescription() const {
    return "RatingPopupRCModel(home: " + home.debugDescription() +
           ", chat: " + chat.debugDescription() + ")";
}
