/*
 * Converts one catalogue version to and from JSON: eight text fields, two 64-bit integers (delay
 * and history_limit) and a nested service model object decoded by ModelInforModel::fromJson.
 * toJson writes the same keys it reads, so a decoded version written back keeps its key names.
 * debugDescription quotes every text with modeltext::quoted, prints the integers in decimal and
 * embeds the service model's own rendering.
 */
#include "ModelVersionModel.h"

#include "ModelText.h"

ModelVersionModel ModelVersionModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "ModelVersionModel");
    return ModelVersionModel{
        .id = strictjson::string(json, "id"),
        .type = strictjson::string(json, "type"),
        .delay = strictjson::int64(json, "delay"),
        .avatar = strictjson::string(json, "avatar"),
        .icon = strictjson::string(json, "icon"),
        .bio = strictjson::string(json, "bio"),
        .system_prompt = strictjson::string(json, "system_prompt"),
        .greeting = strictjson::string(json, "greeting"),
        .history_limit = strictjson::int64(json, "history_limit"),
        .model = ModelInforModel::fromJson(strictjson::object(json, "model")),
    };
}

Json ModelVersionModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["type"] = type;
    json["delay"] = delay;
    json["avatar"] = avatar;
    json["icon"] = icon;
    json["bio"] = bio;
    json["system_prompt"] = system_prompt;
    json["greeting"] = greeting;
    json["history_limit"] = history_limit;
    // The nested model goes out as its own object, the same shape fromJson reads from the "model"
    // key.
    json["model"] = model.toJson();
    return json;
}

std::string ModelVersionModel::debugDescription() const {
    return "ModelVersionModel(id: " + modeltext::quoted(id) +
           ", type: " + modeltext::quoted(type) +
           ", delay: " + std::to_string(delay) +
           ", avatar: " + modeltext::quoted(avatar) +
           ", icon: " + modeltext::quoted(icon) +
           ", bio: " + modeltext::quoted(bio) +
           ", system_prompt: " + modeltext::quoted(system_prompt) +
           ", greeting: " + modeltext::quoted(greeting) +
           ", history_limit: " + std::to_string(history_limit) +
           ", model: " + model.debugDescription() + ")";
}
