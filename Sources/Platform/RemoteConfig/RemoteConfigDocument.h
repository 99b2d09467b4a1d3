#pragma once

#include "Foundation/Result.h"
#include "Foundation/StrictJson.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The configuration document the service serves: {"version": N, "entries": {"key": "text"}}.
struct RemoteConfigDocument {
    std::int64_t version = 0;
    std::map<std::string, std::string> entries;

    bool operator==(const RemoteConfigDocument&) const = default;

    // A malformed document or a wrong "entries" shape is an error, never a partial document.
    static Result<RemoteConfigDocument> parse(std::string_view text);
    static Result<RemoteConfigDocument> fromJson(const Json& json);
    Json toJson() const;
};
