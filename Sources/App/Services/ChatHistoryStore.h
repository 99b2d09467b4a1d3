#pragma once

#include "ChatHistoryProblem.h"
#include "ChatHistoryWriter.h"
#include "StoredChatMessages.h"
#include "Foundation/Result.h"
#include "Models/ChatListModel.h"
#include "Storage/ObjectStore/Database.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The chat history on disk: ChatListModel records in the tables of ChatHistorySchema, in
// <data dir>/chat-history.sqlite3 at schema version 3.
//
// Reads and writes deal in ChatListSnapshot values. Reading a list reads its chats' fields, their
// message counts and last messages, nothing more: each chat's messages are read when asked for
// (StoredChatMessages) and its photos when shown or sent (StoredPhoto). The store remembers the
// snapshot it last read or wrote: reading that list again costs nothing, and writing a new
// snapshot of it stores only what differs (see ChatHistoryWriter), so appending a message costs
// the same whatever the size of the history. A snapshot must therefore be treated as immutable
// once handed over.
//
// What a write stores is what it then holds and publishes: the same chats, except that a chat
// whose messages were cut gets a source of its own and a photo it stored stays in the file
// (equal values, new chat objects). Message rows are numbered upwards and never reused within
// the process, so a photo of a message that is gone reads as nothing.
//
// Used from the main thread (the Database underneath is safe from any thread).
class ChatHistoryStore {
public:
    // One write transaction. saveChatList() may be called several times; afterCommit() work runs
    // once the transaction has been committed, and never when it fails.
    class Transaction {
    public:
        VoidResult saveChatList(const ChatListSnapshot& list);
        // The list as the last saveChatList() stored it (see above), to publish after commit.
        ChatListSnapshot savedList() const { return pending ? pending->list : nullptr; }
        void afterCommit(std::function<void()> work) { committed.push_back(std::move(work)); }
        objectstore::Database& database() { return db; }

    private:
        friend class ChatHistoryStore;
        Transaction(ChatHistoryStore& store, objectstore::Database& db, std::optional<WrittenChatList> base)
            : store(store), db(db), pending(std::move(base)) {}
        ChatHistoryStore& store;
        objectstore::Database& db;
        std::optional<WrittenChatList> pending;
        std::vector<std::function<void()>> committed;
    };

    // How long a call on the store at defaultPath() waits for a lock by default. The store is used
    // from the main thread, so a lock held longer is met quickly and the history held meanwhile
    // (see ModelManagerImpl) rather than freezing the window for the lock's whole length.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{150};

    static std::string defaultPath();
    static Result<std::shared_ptr<ChatHistoryStore>> open(
        const std::string& path, std::chrono::milliseconds busyTimeout = objectstore::Database::defaultBusyTimeout);
    // How long a call on the store at defaultPath() waits while another program holds the file
    // locked before it fails as busy (objectstore::Database::isBusy). A new value holds at once.
    static std::chrono::milliseconds busyTimeout();
    static void setBusyTimeout(std::chrono::milliseconds timeout);
    // The store at defaultPath(), opened on first use and kept; a failed opening is tried again
    // on the next call, and a changed data folder (tests) opens the new file.
    static Result<std::shared_ptr<ChatHistoryStore>> openDefault();
    // What kept the file at defaultPath() from being used as it was (it is opened if need be):
    // kept aside, or written by a newer version; nothing when it is locked or merely failed.
    static std::optional<ChatHistoryProblem> defaultProblem();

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
    std::shared_ptr<const StoredChatMessages> makeSource(std::int64_t chatRow, std::optional<std::size_t> count,
                                                         MessagePtr last);
    void settleBeforeChange(std::int64_t chatRow, std::size_t kept);
    Result<std::int64_t> nextMessageRow();
    WrittenChatList rebase(WrittenChatList written, const ChatHistoryWriter& writer);

    std::shared_ptr<objectstore::Database> database;
    std::optional<WrittenChatList> written;  // the list as it stands in the file
    // Every message source handed out, by chat row, to be settled before its rows change.
    std::unordered_map<std::int64_t, std::vector<std::weak_ptr<const StoredChatMessages>>> sources;
};
