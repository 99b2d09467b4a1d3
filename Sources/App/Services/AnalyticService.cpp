/*
 * Maps each Event to the name sent to analytics and back again, and forwards logged events with
 * their optional parameters to the shared analytics client.
 */
#include "AnalyticService.h"

#include "Analytics/Analytics.h"

std::string AnalyticService::rawValue(Event event) {
    switch (event) {
    case Event::qv_first_open: return "qv_first_open";
    case Event::select_model: return "select_model";
    case Event::api_request: return "api_request";
    case Event::api_success: return "api_success";
    case Event::api_time: return "api_time";
    case Event::api_error: return "api_error";
    }
    // Reached only for a value outside the enumerators, which gives an empty name.
    return {};
}

std::optional<Event> AnalyticService::eventFromRawValue(const std::string& text) {
    // A linear search compares each event's name; an unknown text, empty included, gives nullopt.
    // A new enumerator must be added both to the switch above and to this list, or it is never
    // found.
    for (Event e : {Event::qv_first_open, Event::select_model, Event::api_request, Event::api_success, Event::api_time,
                    Event::api_error}) {
        if (rawValue(e) == text) return e;
    }
    return std::nullopt;
}

void AnalyticService::logEvent(Event event, std::optional<Json> params) {
    Analytics::shared().logEvent(rawValue(event), std::move(params));
}
