#pragma once

#include "Foundation/Result.h"
#include "Models/ChatListModel.h"
#include "Storage/ObjectStore/Database.h"

#include <cstdint>
#include <functional>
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
    struct Hooks {
        // Told before the stored messages of a chat row change: all of them kept but more added
        // (`kept` is their number), cut to their first `kept`, or deleted (0), so that lists
        // still reading from those rows keep what they hold.
        std::function<void(std::int64_t chatRow, std::size_t kept)> beforeChange;
        // The row number for the next message; without it SQLite picks one.
        std::function<Result<std::int64_t>()> nextMessageRow;
    };
    // A picture larger than `heldImageLimit` that this write stored: chat and message index in
    // the written list, and the message's row.
    struct InsertedPhoto {
        std::size_t chat = 0;
        std::size_t message = 0;
        std::int64_t row = 0;
        std::size_t size = 0;
    };

    explicit ChatHistoryWriter(objectstore::Database& db, Hooks hooks = {}, std::size_t heldImageLimit = 4096)
        : db(db), hooks(std::move(hooks)), heldImageLimit(heldImageLimit) {}

    // base: the stored version of the same list, or nullptr to rewrite the list entirely.
    Result<WrittenChatList> write(const WrittenChatList* base, const ChatListSnapshot& next);
    const std::vector<InsertedPhoto>& insertedPhotos() const { return photos; }
    // The chats of the written list that this write inserted or updated, by index, in order;
    // every other chat is the very object of the base list it was matched with.
    const std::vector<std::size_t>& writtenChats() const { return chatsWritten; }

private:
    Result<WrittenChatList> rewrite(const ChatListSnapshot& next);
    VoidResult insertChat(std::size_t index, const std::string& listId, const ChatModel& chat, double position,
                          std::int64_t& row);
    VoidResult updateChat(std::int64_t row, const ChatModel& chat, double position);
    VoidResult updatePosition(std::int64_t row, double position);
    VoidResult deleteChat(std::int64_t row);
    VoidResult writeMessages(std::size_t index, std::int64_t row, const ChatModel* old, const ChatModel& next);
    static std::size_t commonBeginning(const MessageList& a, const MessageList& b);
    Result<objectstore::Statement*> statement(std::optional<objectstore::Statement>& slot, const char* sql);

    objectstore::Database& db;
    Hooks hooks;
    std::size_t heldImageLimit;
    std::vector<InsertedPhoto> photos;
    std::vector<std::size_t> chatsWritten;
    std::optional<objectstore::Statement> insertChatStmt, updateChatStmt, positionStmt, deleteChatStmt,
        deleteMessagesStmt, cutMessagesStmt, insertMessageStmt;
};
