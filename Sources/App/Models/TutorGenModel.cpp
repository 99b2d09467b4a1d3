/*
 * Converts the AI's tutor draft and each of its tasks between JSON and the two structs, and
 * renders both as debug text. The key names match the field names, so toJson writes exactly the
 * keys fromJson reads. Neither struct has an id, so a draft that is decoded and encoded again
 * comes back with the same keys. The task list goes through strictjson's list helpers in both
 * directions rather than being walked here.
 */
#include "TutorGenModel.h"

#include "ModelText.h"

// The object check runs before any field is read, so a non-object value is reported under the
// "TaskGenModel" name rather than as a missing key.
TaskGenModel TaskGenModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "TaskGenModel");
    return TaskGenModel{
        .name = strictjson::string(json, "name"),
        .prompt = strictjson::string(json, "prompt"),
        .description = strictjson::string(json, "description"),
    };
}

Json TaskGenModel::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["prompt"] = prompt;
    json["description"] = description;
    return json;
}

std::string TaskGenModel::debugDescription() const {
    return "TaskGenModel(name: " + modeltext::quoted(name) +
           ", prompt: " + modeltext::quoted(prompt) +
           ", description: " + modeltext::quoted(description) + ")";
}

// Every scalar key is read with strictjson::string. The tasks are read under "taskList" with the
// list helper, and the draft has no avatar, id or isSystem key to read.
TutorGenModel TutorGenModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "TutorGenModel");
    return TutorGenModel{
        .name = strictjson::string(json, "name"),
        .description = strictjson::string(json, "description"),
        .basePrompt = strictjson::string(json, "basePrompt"),
        .taskList = strictjson::list<TaskGenModel>(json, "taskList", 0),
    };
}

Json TutorGenModel::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["description"] = description;
    json["basePrompt"] = basePrompt;
    json["taskList"] = strictjson::toJsonArray(taskList);
    return json;
}

// The task list is rendered through modeltext::list, so each task shows up in its own debug form
// inside the tutor's text.
std::string TutorGenModel::debugDescription() const {
    return "TutorGenModel(name: " + modeltext::quoted(name) +
           ", description: " + modeltext::quoted(description) +
           ", basePrompt: " + modeltext::quoted(basePrompt) +
           ", taskList: " + modeltext::list(taskList) + ")";
}
