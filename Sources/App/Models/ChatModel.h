#pragma once

#include "MessageList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One conversation. Its messages are shared immutable records held lazily (see MessageList): a
// chat read from the history carries its fields, its message count and its last message, and
// reads the rest when messageList.load() is called. Copying a chat to change it copies pointers,
// never texts, and the history store tells unchanged messages by identity.
struct ChatModel {
    std::string id;
    std::int64_t createdDate = 0;  // whole seconds since 1970
    std::int64_t editedDate = 0;   // lists of chats stay sorted by this, newest first
    std::string title;
    std::string modelID;
    std::string tutorID;                // empty for a chat without a tutor
    std::optional<std::string> taskID;  // absent and empty differ (see MessageModel::image)
    MessageList messageList;  // oldest first, never null entries

    ChatModel() = default;
    ChatModel(std::string id, std::int64_t createdDate, std::int64_t editedDate, std::string title, std::string modelID,
              std::string tutorID, std::optional<std::string> taskID, MessageList messageList);

    // Equal fields and equal messages (compared by value).
    bool operator==(const ChatModel& other) const;
};

using ChatPtr = std::shared_ptr<const ChatModel>;

inline ChatPtr makeChat(ChatModel chat) { return std::make_shared<const ChatModel>(std::move(chat)); }
