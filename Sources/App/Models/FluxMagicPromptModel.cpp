/*
 * Moves the single rewriting instruction between a one-key JSON object and the model, and renders
 * it quoted.
 */
#include "FluxMagicPromptModel.h"

#include "ModelText.h"

FluxMagicPromptModel FluxMagicPromptModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "FluxMagicPromptModel");
    return FluxMagicPromptModel{
        .prompt = strictjson::string(json, "prompt"),
    };
}

Json FluxMagicPromptModel::toJson() const {
    Json json = Json::object();
    // Written under the same "prompt" key that fromJson reads.
    json["prompt"] = prompt;
    return json;
}

std::string FluxMagicPromptModel::debugDescription() const {
    return "FluxMagicPromptModel(prompt: " + modeltext::quoted(prompt) + ")";
}
