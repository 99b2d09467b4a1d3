#pragma once

#include "Models/MessageList.h"
#include "Storage/ObjectStore/Database.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// The first `count` messages of one chat row of the history file, read when load() is first
// called and shared while anyone holds what it returned. Photos stay in the file (StoredPhoto);
// short pictures (addresses, "") come with their message.
//
// The count is read from the index when first asked for (launch asks for none). Before the
// writer changes the rows of the chat, the store settles the count of every source of that
// chat, and before it cuts or deletes rows it pins them: from then on load() answers from
// memory, so a snapshot taken earlier keeps its values.
class StoredChatMessages : public MessageSource {
public:
    // Pictures up to this many bytes are read with their message; larger ones on demand.
    static constexpr std::int64_t heldImageLimit = 4096;
    // The columns readMessage() expects, in this order.
    static constexpr const char* messageColumns = "row, id, role, content, typeof(image)";

    // count: the number of messages when known; otherwise read from the file when first needed.
    StoredChatMessages(std::shared_ptr<objectstore::Database> database, std::int64_t chatRow,
                       std::optional<std::size_t> count, MessagePtr last);

    std::size_t count() const override;
    MessagePtr last() const override { return newest; }
    MessageListPtr load() const override;

    std::int64_t chatRow() const { return row; }
    // Reads the messages now (if they are not in memory) and keeps them from now on.
    void pin() const;
    // The messages when they are in memory, without reading; nullptr otherwise.
    MessageListPtr resident() const;

    // The message at the statement's current row (columns as messageColumns).
    static Result<MessagePtr> readMessage(const std::shared_ptr<objectstore::Database>& database,
                                         objectstore::Statement& statement);

private:
    Result<MessageListPtr> read(std::size_t count) const;
    std::size_t countLocked() const;

    std::shared_ptr<objectstore::Database> database;
    std::int64_t row;
    mutable std::optional<std::size_t> total;
    MessagePtr newest;
    mutable std::mutex mutex;
    mutable std::weak_ptr<const MessageVector> cache;
    mutable MessageListPtr pinned;
};
