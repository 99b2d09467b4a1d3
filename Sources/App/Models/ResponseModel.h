/*
 * Declares the reply records nested as reply, choices and message, each with JSON conversion; a
 * message holds only its role and content text.
 */
#pragma once

#include "Foundation/StrictJson.h"

#include <string>
#include <vector>

struct MessageResponse {
    std::string role;
    std::string content;

    static MessageResponse fromJson(const Json& json);
    Json toJson() const;
};

struct ChoicesModel {
    MessageResponse message;

    static ChoicesModel fromJson(const Json& json);
    Json toJson() const;
};

// A chat-completion reply; only the choices' messages are read.
struct ResponseModel {
    std::vector<ChoicesModel> choices;

    static ResponseModel fromJson(const Json& json);
    Json toJson() const;
};
