#pragma once

#include "Foundation/StrictJson.h"

#include <optional>
#include <string>
#include <vector>

// The state of an image job, read from its poll location.
struct GetGenerateArayResultModel {
    std::string status;
    std::optional<std::vector<std::string>> output;

    static GetGenerateArayResultModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
