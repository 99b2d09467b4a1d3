#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// One task of the AI's tutor draft.
struct TaskGenModel {
    std::string name;
    std::string prompt;
    std::string description;

    static TaskGenModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};

// The tutor draft the AI returns during AI tutor creation; never stored.
struct TutorGenModel {
    std::string name;
    std::string description;
    std::string basePrompt;
    std::vector<TaskGenModel> taskList;

    static TutorGenModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
