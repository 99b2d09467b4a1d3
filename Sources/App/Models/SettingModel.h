#pragma once

#include "Foundation/StrictJson.h"

#include <string>

// One row of the settings tab's resource files ("data_app", "data_about"): an id (the store item
// of a listed app), a title and an icon name. Every key is required.
struct SettingModel {
    std::string id;
    std::string name;
    std::string thumb;

    static SettingModel fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const SettingModel&) const = default;
};
