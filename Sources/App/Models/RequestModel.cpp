/*
 * Serialises the text-only chat request and its parts: a reply format object with one type string,
 * messages of role and content strings, and the request holding a model name, an optional format
 * and the message array. The format is written only when set, and read only when present and not
 * null. debugDescription shows the format type or nil, and each message only as its role and
 * content length, never the text.
 */
#include "RequestModel.h"

FormatType FormatType::fromJson(const Json& json) {
    strictjson::requireObject(json, "FormatType");
    return FormatType{strictjson::string(json, "type")};
}

Json FormatType::toJson() const { return Json{{"type", type}}; }

MessagesRequestModel MessagesRequestModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "MessagesRequestModel");
    return MessagesRequestModel{strictjson::string(json, "role"), strictjson::string(json, "content")};
}

Json MessagesRequestModel::toJson() const {
    Json json = Json::object();
    json["role"] = role;
    json["content"] = content;
    return json;
}

RequestModel RequestModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RequestModel");
    RequestModel r;
    r.model = strictjson::string(json, "model");
    if (json.contains("response_format") && !json["response_format"].is_null()) {
        r.response_format = FormatType::fromJson(json["response_format"]);
    }
    r.messages = strictjson::list<MessagesRequestModel>(json, "messages", 0);
    return r;
}

Json RequestModel::toJson() const {
    Json json = Json::object();
    json["model"] = model;
    if (response_format) json["response_format"] = response_format->toJson();
    json["messages"] = strictjson::toJsonArray(messages);
    return json;
}

std::string RequestModel::debugDescription() const {
    std::string out = "RequestModel(model: \"" + model + "\", response_format: " +
                      (response_format ? "\"" + response_format->type + "\"" : std::string("nil")) + ", messages: [";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // E.g. two messages print as system: 42 chars, user: 7 chars, counting the bytes of each
        // content string.
        out += (i ? ", " : "") + messages[i].role + ": " + std::to_string(messages[i].content.size()) + " chars";
    }
    return out + "])";
}
