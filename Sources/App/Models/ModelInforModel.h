/*
 * Declares the service model record of three strings, with JSON conversion, a readable rendering
 * and field-by-field equality.
 */
#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The service model behind a model version.
struct ModelInforModel {
    std::string id;
    std::string thumb;
    std::string name;

    static ModelInforModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;

    bool operator==(const ModelInforModel&) const = default;
};
