/*
 * Converts a stored tutor and its ordered tasks between JSON and TutorModel, and renders it as
 * debug text. fromJson reads seven keys, and toJson writes the same seven with the same names. A
 * tutor written by toJson therefore decodes back with the same id and the same isSystem flag. Its
 * tasks keep their array order in both directions.
 */
#include "TutorModel.h"

#include "ModelText.h"

// Unlike the draft model, this reads "id", "avatar" and the "isSystem" boolean, so stored tutor
// JSON without any of these keys is not taken in as a tutor.
TutorModel TutorModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "TutorModel");
    return TutorModel{
        .id = strictjson::string(json, "id"),
        .name = strictjson::string(json, "name"),
        .description = strictjson::string(json, "description"),
        .avatar = strictjson::string(json, "avatar"),
        .basePrompt = strictjson::string(json, "basePrompt"),
        .isSystem = strictjson::boolean(json, "isSystem"),
        .taskList = strictjson::list<TaskModel>(json, "taskList", 0),
    };
}

// The task order of taskList is kept as the JSON array order, which is the display order the
// struct stores.
Json TutorModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["description"] = description;
    json["avatar"] = avatar;
    json["basePrompt"] = basePrompt;
    json["isSystem"] = isSystem;
    json["taskList"] = strictjson::toJsonArray(taskList);
    return json;
}

std::string TutorModel::debugDescription() const {
    return "TutorModel(id: " + modeltext::quoted(id) +
           ", name: " + modeltext::quoted(name) +
           ", description: " + modeltext::quoted(description) +
           ", avatar: " + modeltext::quoted(avatar) +
           ", basePrompt: " + modeltext::quoted(basePrompt) +
           ", isSystem: " + modeltext::boolean(isSystem) +
           ", taskList: " + modeltext::list(taskList) + ")";
}
