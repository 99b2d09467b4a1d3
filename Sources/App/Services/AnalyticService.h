#pragma once

#include "Foundation/StrictJson.h"

#include <optional>
#include <string>

// The analytics event names; the raw value is the name sent.
enum class Event {
    qv_first_open,
    select_model,
    api_request,
    api_success,
    api_time,
    api_error,
};

class AnalyticService {
public:
    static std::string rawValue(Event event);
    static std::optional<Event> eventFromRawValue(const std::string& text);

    // Sends the event as it is; nothing is queued, batched or retried here.
    static void logEvent(Event event, std::optional<Json> params = std::nullopt);
};
