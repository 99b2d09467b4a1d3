#pragma once

#include "Foundation/StrictJson.h"

#include <optional>
#include <string>

// One logged event: when (seconds since 1970), its name and its parameters (none for events
// sent without a dictionary).
struct AnalyticsEvent {
    double time = 0;
    std::string name;
    std::optional<Json> params;

    Json toJson() const;
    static AnalyticsEvent fromJson(const Json& json);
};
