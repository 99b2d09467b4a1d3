#pragma once

#include "Foundation/StrictJson.h"

#include <cstdint>
#include <string>
#include <vector>

// A configured suggested conversation (an element of configuration key "conversations").
struct ConversationModel {
    std::string id;
    std::string topic;
    std::string thumbUrl;
    std::string systemMessage;
    std::string firstMessage;

    static ConversationModel fromJson(const Json& json);
    Json toJson() const;
    std::string debugDescription() const;
};
