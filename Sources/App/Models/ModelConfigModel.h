#pragma once

#include "ModelVersionModel.h"

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The catalogue of AI model versions (configuration key "model_configs"), in chooser order.
struct ModelConfigModel {
    std::string name;
    std::vector<ModelVersionModel> versions;

    static ModelConfigModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
