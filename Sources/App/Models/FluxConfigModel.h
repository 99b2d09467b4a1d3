#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The image service's input; everything but the prompt passes through unchanged.
struct FluxInputModel {
    std::string prompt;
    bool go_fast = false;
    std::int64_t num_outputs = 0;
    std::string aspect_ratio;
    std::string output_format;
    std::int64_t output_quality = 0;

    static FluxInputModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};

// The template of the image-generation request (configuration key "flux_configs"), sent encoded as the request body.
struct FluxConfigModel {
    FluxInputModel input;

    static FluxConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
