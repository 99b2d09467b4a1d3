/*
 * Parses an image job's status and optional output list, writes them back, and renders them for
 * logs.
 */
#include "GetGenerateArayResultModel.h"

GetGenerateArayResultModel GetGenerateArayResultModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "GetGenerateArayResultModel");
    GetGenerateArayResultModel r;
    r.status = strictjson::string(json, "status");
    // A missing or null "output" leaves output empty. Anything else must be an array, and each
    // item is read as a string.
    if (json.contains("output") && !json["output"].is_null()) {
        const Json& list = json["output"];
        if (!list.is_array()) throw JsonDecodeError("output: expected an array");
        std::vector<std::string> items;
        for (const auto& item : list) items.push_back(strictjson::asString(item, "output"));
        r.output = std::move(items);
    }
    return r;
}

Json GetGenerateArayResultModel::toJson() const {
    Json json = Json::object();
    json["status"] = status;
    // An absent output is left out, so a null output read in comes back as a missing key.
    if (output) json["output"] = *output;
    return json;
}

std::string GetGenerateArayResultModel::debugDescription() const {
    std::string out = "GetGenerateArayResultModel(status: \"" + status + "\", output: ";
    // An absent list renders as nil; an empty list renders as [].
    if (!output) return out + "nil)";
    out += "[";
    // Items are wrapped in plain quotes; for example, {"a", "b"} renders as ["a", "b"].
    for (std::size_t i = 0; i < output->size(); ++i) out += (i ? ", \"" : "\"") + (*output)[i] + "\"";
    return out + "])";
}
