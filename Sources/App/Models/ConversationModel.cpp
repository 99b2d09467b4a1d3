/*
 * Reads, writes and renders a suggested conversation's five text fields. Parsing checks for an
 * object first, then takes each field by the same key that toJson writes, so a written
 * conversation reads back with the same values.
 */
#include "ConversationModel.h"

#include "ModelText.h"

ConversationModel ConversationModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ConversationModel");
    return ConversationModel{
        .id = strictjson::string(json, "id"),
        .topic = strictjson::string(json, "topic"),
        .thumbUrl = strictjson::string(json, "thumbUrl"),
        .systemMessage = strictjson::string(json, "systemMessage"),
        .firstMessage = strictjson::string(json, "firstMessage"),
    };
}

Json ConversationModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["topic"] = topic;
    json["thumbUrl"] = thumbUrl;
    json["systemMessage"] = systemMessage;
    json["firstMessage"] = firstMessage;
    return json;
}

std::string ConversationModel::debugDescription() const {
    // Every field, the long prompts included, goes through modeltext::quoted in field order.
    return "ConversationModel(id: " + modeltext::quoted(id) +
           ", topic: " + modeltext::quoted(topic) +
           ", thumbUrl: " + modeltext::quoted(thumbUrl) +
           ", systemMessage: " + modeltext::quoted(systemMessage) +
           ", firstMessage: " + modeltext::quoted(firstMessage) + ")";
}
