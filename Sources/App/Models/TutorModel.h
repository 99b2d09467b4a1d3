#pragma once

#include "TaskModel.h"

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// One tutor with its tasks in display order. Tutors are matched by id alone.
struct TutorModel {
    std::string id;
    std::string name;
    std::string description;
    std::string avatar;
    std::string basePrompt;
    bool isSystem = false;
    std::vector<TaskModel> taskList;

    static TutorModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
