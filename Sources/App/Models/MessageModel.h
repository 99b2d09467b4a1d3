#pragma once

#include "MessageImage.h"

#include <memory>
#include <optional>
#include <string>

// One chat message. Held behind MessagePtr (shared and immutable) so that a chat can be copied
// and changed without copying its messages' texts and pictures.
struct MessageModel {
    std::string id;
    std::string role;  // "user" or "assistant"
    std::string content;
    // A photo as base64 PNG text or the address of a generated picture. Absent and empty differ:
    // messages migrated from older files carry an empty text. A stored photo is read on demand.
    MessageImage image;

    // A new message with a fresh upper-case UUID and nothing else.
    MessageModel();
    MessageModel(std::string id, std::string role, std::string content, MessageImage image);

    bool operator==(const MessageModel&) const = default;
};

using MessagePtr = std::shared_ptr<const MessageModel>;

inline MessagePtr makeMessage(MessageModel message) { return std::make_shared<const MessageModel>(std::move(message)); }
