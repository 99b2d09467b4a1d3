/*
 * Decodes a chat-completion reply down to each choice's message, a role and content string pair,
 * and writes the same nesting back: {"choices": [{"message": {"role": ..., "content": ...}}]}.
 * Other reply members are neither read nor kept.
 */
#include "ResponseModel.h"

MessageResponse MessageResponse::fromJson(const Json& json) {
    strictjson::requireObject(json, "MessageResponse");
    return MessageResponse{strictjson::string(json, "role"), strictjson::string(json, "content")};
}

Json MessageResponse::toJson() const { return Json{{"role", role}, {"content", content}}; }

ChoicesModel ChoicesModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ChoicesModel");
    return ChoicesModel{MessageResponse::fromJson(strictjson::member(json, "message"))};
}

Json ChoicesModel::toJson() const { return Json{{"message", message.toJson()}}; }

ResponseModel ResponseModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ResponseModel");
    return ResponseModel{strictjson::list<ChoicesModel>(json, "choices", 0)};
}

Json ResponseModel::toJson() const { return Json{{"choices", strictjson::toJsonArray(choices)}}; }
