/*
 * Reads and writes a task as a JSON object of five strings, id, name, avatar, prompt and
 * description, and renders it for debugging as TaskModel(id: "...", ...) with every text quoted
 * and escaped by modeltext::quoted, so a multi-line prompt stays on one line.
 */
#include "TaskModel.h"

#include "ModelText.h"

TaskModel TaskModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "TaskModel");
    return TaskModel{
        .id = strictjson::string(json, "id"),
        .name = strictjson::string(json, "name"),
        .avatar = strictjson::string(json, "avatar"),
        .prompt = strictjson::string(json, "prompt"),
        .description = strictjson::string(json, "description"),
    };
}

Json TaskModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["avatar"] = avatar;
    json["prompt"] = prompt;
    json["description"] = description;
    return json;
}

std::string TaskModel::debugDescription() const {
    return "TaskModel(id: " + modeltext::quoted(id) +
           ", name: " + modeltext::quoted(name) +
           ", avatar: " + modeltext::quoted(avatar) +
           ", prompt: " + modeltext::quoted(prompt) +
           ", description: " + modeltext::quoted(description) + ")";
}
