#pragma once

#include "Foundation/Result.h"
#include "Models/ChatListModel.h"
#include "Storage/ObjectStore/Database.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where each chat of a written list lives in the tables.
struct ChatRowRef {
    std::int64_t row = 0;
    double position = 0;
};

// A list as it stands in the database: the snapshot last read or written, and the rows of its
// chats in the same order.
struct WrittenChatList {
    ChatListSnapshot list;
    std::vector<ChatRowRef> rows;
};

// Writes a chat list over its stored version at the cost of what changed. Given the version it
// last wrote, it matches chats by pointer identity (then by id), keeps the rows and positions of
// unchanged chats, updates changed chats in place, deletes only cut messages and inserts only new
// ones. Runs inside the caller's write transaction.
class ChatHistoryWriter {
public:
    explicit ChatHistoryWriter(objectstore::Database& db) : db(db) {}

    // base: the stored version of the same list, or nullptr to rewrite the list entirely.
    Result<WrittenChatList> write(const WrittenChatList* base, const ChatListSnapshot& next);

private:
    Result<WrittenChatList> rewrite(const ChatListSnapshot& next);
    VoidResult insertChat(const std::string& listId, const ChatModel& chat, double position, std::int64_t& row);
    VoidResult updateChat(std::int64_t row, const ChatModel& chat, double position);
    VoidResult updatePosition(std::int64_t row, double position);
    VoidResult deleteChat(std::int64_t row);
    VoidResult writeMessages(std::int64_t row, const ChatModel* old, const ChatModel& next);
    Result<objectstore::Statement*> statement(std::optional<objectstore::Statement>& slot, const char* sql);

    objectstore::Database& db;
    std::optional<objectstore::Statement> insertChatStmt, updateChatStmt, positionStmt, deleteChatStmt,
        deleteMessagesStmt, cutMessagesStmt, insertMessageStmt;
};
