#pragma once

#include "ChatHistoryWriter.h"
#include "Foundation/Result.h"
#include "Models/ChatListModel.h"
#include "Storage/ObjectStore/Database.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The chat history on disk: ChatListModel records in the tables of ChatHistorySchema, in
// <data dir>/chat-history.sqlite3 at schema version 3.
//
// Reads and writes deal in ChatListSnapshot values. The store remembers the snapshot it last
// read or wrote: reading that list again costs nothing, and writing a new snapshot of it stores
// only what differs (see ChatHistoryWriter), so appending a message costs the same whatever the
// size of the history. A snapshot must therefore be treated as immutable once handed over.
//
// Used from the main thread (the Database underneath is safe from any thread).
class ChatHistoryStore {
public:
    // One write transaction. saveChatList() may be called several times; afterCommit() work runs
    // once the transaction has been committed, and never when it fails.
    class Transaction {
    public:
        VoidResult saveChatList(const ChatListSnapshot& list);
        void afterCommit(std::function<void()> work) { committed.push_back(std::move(work)); }
        objectstore::Database& database() { return db; }

    private:
        friend class ChatHistoryStore;
        Transaction(objectstore::Database& db, std::optional<WrittenChatList> base) : db(db), pending(std::move(base)) {}
        objectstore::Database& db;
        std::optional<WrittenChatList> pending;
        std::vector<std::function<void()>> committed;
    };

    static std::string defaultPath();
    static Result<std::shared_ptr<ChatHistoryStore>> open(const std::string& path);
    // The store at defaultPath(), opened on first use and kept; a failed opening is tried again
    // on the next call, and a changed data folder (tests) opens the new file.
    static Result<std::shared_ptr<ChatHistoryStore>> openDefault();

    // What was wrong with the file found at the path, when it had to be moved aside.
    const std::optional<Error>& setAside() const { return database->setAside(); }
    const std::string& path() const { return database->path(); }

    // The list record with this id, or nothing when there is none.
    Result<std::optional<ChatListSnapshot>> readChatList(const std::string& id);
    // Adds an empty list record with this id unless one exists. Returns whether it was added.
    Result<bool> createChatListIfAbsent(const std::string& id);
    // Runs block in one write transaction; the block's error or the commit's error comes back.
    VoidResult write(const std::function<VoidResult(Transaction&)>& block);
    // Inserts or replaces the list record in a transaction of its own.
    VoidResult saveChatList(const ChatListSnapshot& list);

    objectstore::Database& db() { return *database; }

private:
    explicit ChatHistoryStore(std::shared_ptr<objectstore::Database> database) : database(std::move(database)) {}
    Result<WrittenChatList> load(const std::string& id, bool& found);

    std::shared_ptr<objectstore::Database> database;
    std::optional<WrittenChatList> written;  // the list as it stands in the file
};
