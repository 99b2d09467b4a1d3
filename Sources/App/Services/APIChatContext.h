#pragma once

#include "Models/MessageImage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One stored message as the service client sends it.
struct APIChatMessage {
    std::string role;
    std::string content;
    MessageImage image;  // base64 PNG text, read when the request sends it
};

// What the service client reads of a chat when it builds a request: the model id and system
// prompt the chat view model gives it, its messages (none when no chat has that id) and the
// task-prompt wrapping of its last message.
struct APIChatContext {
    std::string modelId;
    std::string systemPrompt;
    std::optional<std::vector<APIChatMessage>> messages;
    std::function<std::string(const std::string&)> wrapTaskPrompt;
};

using APIChatSource = std::function<APIChatContext(const std::string& chatId)>;
