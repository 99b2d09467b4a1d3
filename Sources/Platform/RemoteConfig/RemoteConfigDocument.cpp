/*
 * Converts between the service's JSON text and RemoteConfigDocument: parse turns the text into
 * JSON without throwing and passes it to fromJson, which checks each field and returns the first
 * problem it meets, while toJson writes the same two-field shape back.
 */
#include "RemoteConfigDocument.h"

namespace {
Error documentError(const std::string& what) {
    return Error{"RemoteConfig", 2, "The configuration document is not valid: " + what};
}
}  // namespace

Result<RemoteConfigDocument> RemoteConfigDocument::parse(std::string_view text) {
    // The final false turns parse exceptions off, so malformed text comes back as a discarded
    // value instead of throwing.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return documentError("not JSON");
    return fromJson(json);
}

Result<RemoteConfigDocument> RemoteConfigDocument::fromJson(const Json& json) {
    if (!json.is_object()) return documentError("not an object");
    RemoteConfigDocument document;
    const auto version = json.find("version");
    // A float such as 1.5 fails this test; anything asInt64 throws for an integer is turned into a
    // document error just below.
    if (version == json.end() || !(version->is_number_integer() || version->is_number_unsigned()))
        return documentError("\"version\" is not an integer");
    try {
        document.version = strictjson::asInt64(*version, "version");
    } catch (const std::exception& e) {
        return documentError(e.what());
    }
    const auto entries = json.find("entries");
    if (entries == json.end() || !entries->is_object()) return documentError("\"entries\" is not an object");
    // Values must be JSON strings: {"limit": 5} is refused even though the value could later be
    // read as a number.
    for (const auto& [key, value] : entries->items()) {
        if (!value.is_string()) return documentError("entry \"" + key + "\" is not a text");
        document.entries.emplace(key, value.get<std::string>());
    }
    return document;
}

Json RemoteConfigDocument::toJson() const {
    Json entriesJson = Json::object();
    for (const auto& [key, value] : entries) entriesJson[key] = value;
    return Json{{"version", version}, {"entries", entriesJson}};
}
