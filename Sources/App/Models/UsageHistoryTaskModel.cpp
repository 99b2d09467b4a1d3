/*
 * Converts one task-usage history entry between JSON and UsageHistoryTaskModel, and prints it for
 * logs. The two ids are strings. editedDate and count are 64-bit integers in both directions.
 */
#include "UsageHistoryTaskModel.h"

#include "ModelText.h"

// Both numbers are read with strictjson::int64, so the struct defaults of 0 apply only to entries
// made in code.
UsageHistoryTaskModel UsageHistoryTaskModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "UsageHistoryTaskModel");
    return UsageHistoryTaskModel{
        .tutorId = strictjson::string(json, "tutorId"),
        .taskId = strictjson::string(json, "taskId"),
        .editedDate = strictjson::int64(json, "editedDate"),
        .count = strictjson::int64(json, "count"),
    };
}

Json UsageHistoryTaskModel::toJson() const {
    Json json = Json::object();
    json["tutorId"] = tutorId;
    json["taskId"] = taskId;
    json["editedDate"] = editedDate;
    json["count"] = count;
    return json;
}

// The numbers are printed bare with std::to_string, while the ids are quoted.
std::string UsageHistoryTaskModel::debugDescription() const {
    return "UsageHistoryTaskModel(tutorId: " + modeltext::quoted(tutorId) +
           ", taskId: " + modeltext::quoted(taskId) +
           ", editedDate: " + std::to_string(editedDate) +
           ", count: " + std::to_string(count) + ")";
}
