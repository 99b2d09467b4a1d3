#pragma once

#include "ModelInforModel.h"

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// One AI model version of the catalogue; equal when every field is equal.
struct ModelVersionModel {
    std::string id;
    std::string type;
    std::int64_t delay = 0;
    std::string avatar;
    std::string icon;
    std::string bio;
    std::string system_prompt;
    std::string greeting;
    std::int64_t history_limit = 0;
    ModelInforModel model;

    static ModelVersionModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;

    bool operator==(const ModelVersionModel&) const = default;
};
