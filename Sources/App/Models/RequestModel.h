#pragma once

#include "Foundation/StrictJson.h"

#include <optional>
#include <string>
#include <vector>

// The reply format a chat request may ask for ({"type": "json_object"} for tutor drafts).
struct FormatType {
    std::string type;

    static FormatType fromJson(const Json& json);
    Json toJson() const;
};

// One text-only message of a chat request.
struct MessagesRequestModel {
    std::string role;
    std::string content;

    static MessagesRequestModel fromJson(const Json& json);
    Json toJson() const;
};

// The text-only chat-completion request (tutor drafts and task greetings).
struct RequestModel {
    std::string model;
    std::optional<FormatType> response_format;
    std::vector<MessagesRequestModel> messages;

    static RequestModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
