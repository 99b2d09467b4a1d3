#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The prompt pair of the AI tutor-drafting request (configuration key "create_tutor_prompt").
struct CreateTutorPromptModel {
    std::string system;
    std::string user;

    static CreateTutorPromptModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
