/*
 * Converts the seven text length limits between JSON and the model. Each is read as a 64-bit
 * integer under the key toJson writes it to, and all are rendered in declaration order as plain
 * numbers.
 */
#include "LimitConfigModel.h"

#include "ModelText.h"

LimitConfigModel LimitConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "LimitConfigModel");
    // Designated initializers must follow declaration order, so the reads run in that order too.
    return LimitConfigModel{
        .tutor_name = strictjson::int64(json, "tutor_name"),
        .tutor_des = strictjson::int64(json, "tutor_des"),
        .tutor_base_prompt = strictjson::int64(json, "tutor_base_prompt"),
        .task_name = strictjson::int64(json, "task_name"),
        .task_prompt = strictjson::int64(json, "task_prompt"),
        .chat = strictjson::int64(json, "chat"),
        .chat_name = strictjson::int64(json, "chat_name"),
    };
}

Json LimitConfigModel::toJson() const {
    Json json = Json::object();
    // Each key is the field's own name, matching fromJson.
    json["tutor_name"] = tutor_name;
    json["tutor_des"] = tutor_des;
    json["tutor_base_prompt"] = tutor_base_prompt;
    json["task_name"] = task_name;
    json["task_prompt"] = task_prompt;
    json["chat"] = chat;
    json["chat_name"] = chat_name;
    return json;
}

std::string LimitConfigModel::debugDescription() const {
    // Numbers are printed without quotes; for example, a chat limit of 500 renders as chat: 500.
    return "LimitConfigModel(tutor_name: " + std::to_string(tutor_name) +
           ", tutor_des: " + std::to_string(tutor_des) +
           ", tutor_base_prompt: " + std::to_string(tutor_base_prompt) +
           ", task_name: " + std::to_string(task_name) +
           ", task_prompt: " + std::to_string(task_prompt) +
           ", chat: " + std::to_string(chat) +
           ", chat_name: " + std::to_string(chat_name) + ")";
}
