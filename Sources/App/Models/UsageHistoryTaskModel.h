#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the task-usage history (setting "historyTask"); entries are matched by taskId.
struct UsageHistoryTaskModel {
    std::string tutorId;
    std::string taskId;
    std::int64_t editedDate = 0;
    std::int64_t count = 0;

    static UsageHistoryTaskModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;

    bool operator==(const UsageHistoryTaskModel&) const = default;
};
