/*
 * Gives lazy, shared access to one chat's stored messages, read from the message table by chat_row
 * in position order. One mutex guards the cached count, a weak cache of the last list read and an
 * optional pinned list. load returns the pinned list, else the cached list while some caller still
 * holds it, and only otherwise reads the database. A read failure is logged and gives an empty
 * list, or a count of 0 or 1, and nothing is cached, so the next call tries again.
 */
#include "StoredChatMessages.h"

#include "StoredPhoto.h"

#include "Foundation/Log.h"

using objectstore::Database;

// count can be passed in when already known, which spares the first count query; last is the
// newest message and is used only for the fallback count.
StoredChatMessages::StoredChatMessages(std::shared_ptr<Database> database, std::int64_t chatRow,
                                       std::optional<std::size_t> count, MessagePtr last)
    : database(std::move(database)), row(chatRow), total(count), newest(std::move(last)) {}

std::size_t StoredChatMessages::count() const {
    std::lock_guard lock(mutex);
    return countLocked();
}

// The caller must hold mutex; load calls this under its own lock.
std::size_t StoredChatMessages::countLocked() const {
    if (total) return *total;
    std::size_t counted = 0;
    auto done = database->read([&](Database& db) -> VoidResult {
        auto select = db.prepare("SELECT count(*) FROM message WHERE chat_row = ?");
        if (!select) return select.error();
        select.value().bind(1, row);
        auto step = select.value().step();
        if (!step) return step.error();
        counted = static_cast<std::size_t>(select.value().int64(0));
        return Unit{};
    });
    if (!done) {
        oxulog::warning("===> chat history unreadable: " + done.error().message);
        return newest ? 1 : 0;  // not kept: the next call asks again
    }
    total = counted;
    return counted;
}

Result<MessagePtr> StoredChatMessages::readMessage(const std::shared_ptr<Database>& database, objectstore::Statement& s) {
    const std::int64_t messageRow = s.int64(0);
    MessageImage image;
    // An image column that is NULL or holds the text "null" means the message has no image.
    if (!s.isNull(4) && s.text(4) != "null") {
        auto peeked = database->peekValue("message", "image", messageRow, heldImageLimit);
        if (!peeked) return peeked.error();
        // peekValue returns either the bytes, which the image then owns, or only their size, in
        // which case StoredPhoto builds the image from the message row.
        if (peeked.value().bytes) image = MessageImage(std::move(*peeked.value().bytes));
        else image = StoredPhoto::image(database, messageRow, static_cast<std::size_t>(peeked.value().size));
    }
    return makeMessage(MessageModel(s.text(1), s.text(2), s.text(3), std::move(image)));
}

Result<MessageListPtr> StoredChatMessages::read(std::size_t total) const {
    auto messages = std::make_shared<MessageVector>();
    messages->reserve(total);
    auto done = database->read([&](Database& db) -> VoidResult {
        auto select = db.prepare(std::string("SELECT ") + messageColumns +
                                 " FROM message WHERE chat_row = ? ORDER BY position LIMIT ?");
        if (!select) return select.error();
        // LIMIT caps the read at the counted number, which matches the reserved capacity; messages
        // added after the count was taken are not read.
        select.value().bind(1, row).bind(2, static_cast<std::int64_t>(total));
        for (;;) {
            auto step = select.value().step();
            if (!step) return step.error();
            if (!step.value()) break;
            auto message = readMessage(database, select.value());
            if (!message) return message.error();
            messages->push_back(std::move(message).value());
        }
        return Unit{};
    });
    if (!done) return done.error();
    return MessageListPtr(std::move(messages));
}

MessageListPtr StoredChatMessages::load() const {
    std::lock_guard lock(mutex);
    if (pinned) return pinned;
    // A pinned list comes first. cache is weak, so the last list read is reused only while some
    // caller still holds it.
    if (auto held = cache.lock()) return held;
    auto read = this->read(countLocked());
    if (!read) {
        // Nothing to show is better than a crash; the next call tries again.
        oxulog::warning("===> chat history unreadable: " + read.error().message);
        return std::make_shared<const MessageVector>();
    }
    cache = read.value();
    return read.value();
}

void StoredChatMessages::pin() const {
    // load locks the mutex itself, so it runs before this lock is taken.
    MessageListPtr messages = load();
    std::lock_guard lock(mutex);
    // Once pinned, the list stays loaded for the object's life, and load no longer consults the
    // cache or the database.
    pinned = std::move(messages);
}

// Never reads the database; returns null when nothing is pinned and no caller still holds the
// cached list.
MessageListPtr StoredChatMessages::resident() const {
    std::lock_guard lock(mutex);
    return pinned ? pinned : cache.lock();
}
