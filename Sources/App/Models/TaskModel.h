#pragma once

#include "Foundation/StrictJson.h"
#include "Foundation/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

// One task of a tutor. A task made in code without an id gets a fresh upper-case UUID; a decoded
// task must carry its own "id".
struct TaskModel {
    std::string id = uuid::upper();
    std::string name;
    std::string avatar;
    std::string prompt;
    std::string description;

    static TaskModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
