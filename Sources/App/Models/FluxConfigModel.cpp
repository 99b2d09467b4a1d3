/*
 * Converts the image request template between JSON and two structs. FluxConfigModel wraps a single
 * "input" object and hands its parsing, writing and rendering to FluxInputModel, which holds the
 * prompt, the speed flag, the output count, the aspect ratio, the format and the quality.
 */
#include "FluxConfigModel.h"

#include "ModelText.h"

FluxInputModel FluxInputModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "FluxInputModel");
    // The flag goes through strictjson::boolean, and the counts go through strictjson::int64 as
    // 64-bit integers. The object check comes before any key is read.
    return FluxInputModel{
        .prompt = strictjson::string(json, "prompt"),
        .go_fast = strictjson::boolean(json, "go_fast"),
        .num_outputs = strictjson::int64(json, "num_outputs"),
        .aspect_ratio = strictjson::string(json, "aspect_ratio"),
        .output_format = strictjson::string(json, "output_format"),
        .output_quality = strictjson::int64(json, "output_quality"),
    };
}

Json FluxInputModel::toJson() const {
    // Writes back under the same keys it reads, so a template that is read and then written keeps
    // each value.
    Json json = Json::object();
    json["prompt"] = prompt;
    json["go_fast"] = go_fast;
    json["num_outputs"] = num_outputs;
    json["aspect_ratio"] = aspect_ratio;
    json["output_format"] = output_format;
    json["output_quality"] = output_quality;
    return json;
}

std::string FluxInputModel::debugDescription() const {
    // Texts are quoted and numbers printed bare; for example, quality 80 with four outputs renders
    // as num_outputs: 4 and output_quality: 80.
    return "FluxInputModel(prompt: " + modeltext::quoted(prompt) +
           ", go_fast: " + modeltext::boolean(go_fast) +
           ", num_outputs: " + std::to_string(num_outputs) +
           ", aspect_ratio: " + modeltext::quoted(aspect_ratio) +
           ", output_format: " + modeltext::quoted(output_format) +
           ", output_quality: " + std::to_string(output_quality) + ")";
}

FluxConfigModel FluxConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "FluxConfigModel");
    return FluxConfigModel{
        .input = FluxInputModel::fromJson(strictjson::object(json, "input")),
    };
}

Json FluxConfigModel::toJson() const {
    Json json = Json::object();
    // The input's own object becomes the value of the single outer key "input".
    json["input"] = input.toJson();
    return json;
}

std::string FluxConfigModel::debugDescription() const {
    return "FluxConfigModel(input: " + input.debugDescription() + ")";
}
