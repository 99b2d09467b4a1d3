/*
 * Converts an event to and from its JSON line.
 */
#include "AnalyticsEvent.h"

Json AnalyticsEvent::toJson() const {
    Json j = Json::object();
    j["time"] = time;
    j["name"] = name;
    // Absent parameters are written as an explicit null, which fromJson reads back as none.
    j["params"] = params ? *params : Json(nullptr);
    return j;
}

AnalyticsEvent AnalyticsEvent::fromJson(const Json& json) {
    AnalyticsEvent e;
    e.time = strictjson::number(json, "time");
    e.name = strictjson::string(json, "name");
    // Events sent without parameters carry null.
    if (json.contains("params") && !json["params"].is_null()) e.params = json["params"];
    return e;
}
