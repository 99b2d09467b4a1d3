/*
 * Opens and caches the chat history store, reads chat lists lazily and saves snapshots through
 * ChatHistoryWriter inside a Database write transaction. A list read returns each chat's fields
 * and only its last message, in one read transaction. The store keeps `written`, the list as it
 * stands in the file, which load() fills and a committed write replaces with the rebased result,
 * so the next write can compare against it. Message sources handed out are tracked weakly by chat
 * row; before the writer cuts or appends rows of a chat, settleBeforeChange pins the sources that
 * see more messages than will survive.
 */
#include "ChatHistoryStore.h"

#include "ChatHistorySchema.h"
#include "StoredPhoto.h"

#include "Foundation/AppPaths.h"

#include <algorithm>
#include <mutex>

#include <unordered_map>

using objectstore::Database;

std::string ChatHistoryStore::defaultPath() {
    return (apppaths::dataDir() + QStringLiteral("/chat-history.sqlite3")).toStdString();
}

namespace {

std::shared_ptr<ChatHistoryStore> shared;  // the store at defaultPath(), once opened
// Kept apart from the store so that a timeout set before the first openDefault(), or while no
// store is open, is used when the store opens.
std::chrono::milliseconds sharedBusyTimeout = ChatHistoryStore::defaultBusyTimeout;

}  // namespace

Result<std::shared_ptr<ChatHistoryStore>> ChatHistoryStore::open(const std::string& path,
                                                                std::chrono::milliseconds busyTimeout) {
    auto database = Database::open(path, ChatHistorySchema::schema(), busyTimeout);
    if (!database) return database.error();
    // The constructor is private, so std::make_shared cannot reach it and the store is built with
    // new.
    return std::shared_ptr<ChatHistoryStore>(new ChatHistoryStore(database.value()));
}

std::chrono::milliseconds ChatHistoryStore::busyTimeout() { return sharedBusyTimeout; }

void ChatHistoryStore::setBusyTimeout(std::chrono::milliseconds timeout) {
    sharedBusyTimeout = timeout;
    // The open default store takes the new value at once; later openings take it from
    // sharedBusyTimeout.
    if (shared) shared->db().setBusyTimeout(timeout);
}

Result<std::shared_ptr<ChatHistoryStore>> ChatHistoryStore::openDefault() {
    std::string path = defaultPath();
    // Comparing paths lets a changed data folder open a new file instead of returning the store of
    // the old one.
    if (shared && shared->path() == path) return shared;
    // The old store is dropped before opening, so a failed opening leaves no store cached and the
    // next call tries again.
    shared.reset();
    auto opened = open(path, sharedBusyTimeout);
    if (opened) shared = opened.value();
    return opened;
}

std::optional<ChatHistoryProblem> ChatHistoryStore::defaultProblem() {
    auto store = openDefault();
    if (!store) {
        // Only a file written by a newer version counts as a problem; any other failure to open,
        // such as a lock, gives nothing.
        if (!Database::isNewerVersion(store.error())) return std::nullopt;
        return ChatHistoryProblem{ChatHistoryProblem::Kind::newerVersion, defaultPath(), store.error()};
    }
    Database& database = store.value()->db();
    // No set-aside error means the file was opened and used as it was found.
    if (!database.setAside()) return std::nullopt;
    return ChatHistoryProblem{ChatHistoryProblem::Kind::keptAside, database.setAsidePath(), *database.setAside()};
}

// Everything is read in one read transaction, so chat rows and last messages agree. `found`
// becomes true only when the chat_list row exists, so an existing list with no chats is found with
// an empty chatList; `rows` holds each chat's row and position at the same index as its chat.
Result<WrittenChatList> ChatHistoryStore::load(const std::string& id, bool& found) {
    found = false;
    ChatListModel list(id, {});
    std::vector<ChatRowRef> rows;
    auto loaded = database->read([&](Database& db) -> VoidResult {
        auto head = db.prepare("SELECT 1 FROM chat_list WHERE id = ?");
        if (!head) return head.error();
        head.value().bind(1, id);
        auto exists = head.value().step();
        if (!exists) return exists.error();
        if (!exists.value()) return Unit{};
        found = true;

        auto chats = db.prepare(
            "SELECT row, position, id, created_date, edited_date, title, model_id, tutor_id, task_id FROM chat "
            "WHERE list_id = ? ORDER BY position, row");
        if (!chats) return chats.error();
        chats.value().bind(1, id);
        std::vector<ChatModel> models;
        std::unordered_map<std::int64_t, std::size_t> indexOfRow;
        for (;;) {
            auto step = chats.value().step();
            if (!step) return step.error();
            if (!step.value()) break;
            auto& s = chats.value();
            rows.push_back({s.int64(0), s.real(1)});
            indexOfRow.emplace(s.int64(0), models.size());
            // The empty MessageList is replaced below when the chat has messages.
            models.emplace_back(s.text(2), s.int64(3), s.int64(4), s.text(5), s.text(6), s.text(7), s.optionalText(8),
                                MessageList());
        }

        // Of the messages only each chat's last is read; counts are read per chat when needed.
        auto newest = db.prepare(std::string("SELECT ") + StoredChatMessages::messageColumns +
                                 " FROM message WHERE chat_row = ? ORDER BY position DESC LIMIT 1");
        if (!newest) return newest.error();
        for (std::size_t c = 0; c < models.size(); ++c) {
            auto& s = newest.value();
            s.reset();
            s.bind(1, rows[c].row);
            auto step = s.step();
            if (!step) return step.error();
            // A chat with no message rows keeps its empty MessageList.
            if (!step.value()) continue;
            auto last = StoredChatMessages::readMessage(database, s);
            if (!last) return last.error();
            // The source is given the last message, so showing the newest message needs no further
            // read.
            models[c].messageList = MessageList(makeSource(rows[c].row, std::nullopt, last.value()));
        }
        list.chatList.reserve(models.size());
        for (auto& model : models) list.chatList.push_back(makeChat(std::move(model)));
        return Unit{};
    });
    if (!loaded) return loaded.error();
    return WrittenChatList{makeChatList(std::move(list)), std::move(rows)};
}

std::shared_ptr<const StoredChatMessages> ChatHistoryStore::makeSource(std::int64_t chatRow,
                                                                      std::optional<std::size_t> count, MessagePtr last) {
    auto source = std::make_shared<const StoredChatMessages>(database, chatRow, count, std::move(last));
    // The source is registered weakly so that settleBeforeChange can still reach it while some
    // snapshot holds it. Expired entries for this row are pruned each time a new one is added, so
    // the list does not grow with dropped sources.
    auto& known = sources[chatRow];
    std::erase_if(known, [](const auto& weak) { return weak.expired(); });
    known.push_back(source);
    return source;
}

// `kept` is how many leading messages of the chat survive the change, and 0 when the chat is
// deleted. A source that counts more than that would lose rows, so it is pinned. For example, with
// kept 3, a source counting 5 is pinned and one counting 3 is left alone.
void ChatHistoryStore::settleBeforeChange(std::int64_t chatRow, std::size_t kept) {
    auto found = sources.find(chatRow);
    if (found == sources.end()) return;
    for (const auto& weak : found->second) {
        // count() reads the count now, while the rows are still those of the source's snapshot.
        if (auto source = weak.lock(); source && source->count() > kept) source->pin();
    }
}

Result<std::int64_t> ChatHistoryStore::nextMessageRow() {
    // Shared by every store on the same file in this process.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::int64_t> next;
    // The file's highest row is read on every call, so rows written by another store on the same
    // file are passed over.
    auto highest = database->prepare("SELECT max(row) FROM message");
    if (!highest) return highest.error();
    auto step = highest.value().step();
    if (!step) return step.error();
    std::lock_guard lock(mutex);
    std::int64_t& row = next[database->path()];
    // The remembered value stops a row from being reused after the last rows were deleted. For
    // example, with rows up to 10 handed out and rows 9 and 10 deleted, max(row)+1 is 9, but the
    // next row stays 11.
    row = std::max(row, highest.value().int64(0) + 1);
    return row++;
}

WrittenChatList ChatHistoryStore::rebase(WrittenChatList written, const ChatHistoryWriter& writer) {
    const ChatListModel& list = *written.list;
    const std::vector<ChatHistoryWriter::InsertedPhoto>& photos = writer.insertedPhotos();
    std::optional<ChatListModel> rebased;
    // Only a chat this write stored can have had its rows cut or hold a photo it stored: any other
    // is the object of the stored list as it was read or rebased before. Looking at those alone
    // keeps a write from asking every chat of a long history for its message count.
    for (const std::size_t j : writer.writtenChats()) {
        const MessageList& messages = list.chatList[j]->messageList;
        const auto* source = dynamic_cast<const StoredChatMessages*>(messages.storedSource().get());
        // The chat was cut when the writer kept fewer stored messages than the source behind them
        // counts.
        const bool cut = source && messages.storedCount() < source->count();
        std::vector<const ChatHistoryWriter::InsertedPhoto*> here;
        for (const auto& photo : photos) {
            // Only photos among the held messages, at an index at or past storedCount, belong to
            // this chat's new part.
            if (photo.chat == j && photo.message >= messages.storedCount()) here.push_back(&photo);
        }
        if (!cut && here.empty()) continue;

        std::shared_ptr<const MessageSource> stored = messages.storedSource();
        if (cut) {
            // The old source is pinned (its rows were cut) and goes with the snapshots that hold
            // it; the chat reads on from a source of its own.
            const MessageListPtr kept = source->load();
            MessagePtr last = messages.storedCount() <= kept->size() ? (*kept)[messages.storedCount() - 1] : nullptr;
            stored = makeSource(written.rows[j].row, messages.storedCount(), std::move(last));
        }
        MessageVector held = messages.heldMessages() ? *messages.heldMessages() : MessageVector{};
        for (const auto* photo : here) {
            // The held message is replaced by an equal one whose image reads from the message row
            // just inserted, so the list no longer holds the large image text it stored.
            MessagePtr& m = held[photo->message - messages.storedCount()];
            m = makeMessage(MessageModel(m->id, m->role, m->content, StoredPhoto::image(database, photo->row, photo->size)));
        }
        // The list is copied only when some chat changes; otherwise the snapshot that was written
        // is published as it is.
        if (!rebased) rebased = list;
        ChatModel chat = *list.chatList[j];
        chat.messageList = MessageList(stored, messages.storedCount(), std::move(held));
        rebased->chatList[j] = makeChat(std::move(chat));
    }
    if (rebased) written.list = makeChatList(std::move(*rebased));
    return written;
}

Result<std::optional<ChatListSnapshot>> ChatHistoryStore::readChatList(const std::string& id) {
    // Only the one list last read or written is cached, and returning it costs no file access.
    // Reading another id that exists replaces the cache; an id that is not found leaves it as it
    // was.
    if (written && written->list->id == id) return std::optional<ChatListSnapshot>(written->list);
    bool found = false;
    auto loaded = load(id, found);
    if (!loaded) return loaded.error();
    if (!found) return std::optional<ChatListSnapshot>();
    written = std::move(loaded).value();
    return std::optional<ChatListSnapshot>(written->list);
}

Result<bool> ChatHistoryStore::createChatListIfAbsent(const std::string& id) {
    bool added = false;
    auto done = database->write([&](Database& db) -> VoidResult {
        auto insert = db.prepare("INSERT OR IGNORE INTO chat_list (id) VALUES (?)");
        if (!insert) return insert.error();
        insert.value().bind(1, id);
        if (auto r = insert.value().run(); !r) return r;
        // INSERT OR IGNORE changes no row when the id already exists, so changes() tells whether a
        // list was added.
        added = db.changes() > 0;
        return Unit{};
    });
    if (!done) return done.error();
    // A new empty list becomes the cached base, so the next save compares against it instead of
    // loading from the file.
    if (added) written = WrittenChatList{makeChatList(ChatListModel(id, {})), {}};
    return added;
}

VoidResult ChatHistoryStore::Transaction::saveChatList(const ChatListSnapshot& list) {
    if (!list) return Error{"ChatHistory", 1, "No chat list to save"};
    // `pending` starts as the store's cached list, so a second save in the same transaction builds
    // on the first one's result. A list with another id is loaded from the file inside the open
    // write transaction, and a list that is not there has no base, so the writer rewrites it in
    // full.
    const WrittenChatList* base = pending && pending->list->id == list->id ? &*pending : nullptr;
    // Without the version it wrote, the store compares with the file's, so that rows the new list
    // may still read from are never deleted and written again.
    std::optional<WrittenChatList> inFile;
    if (!base) {
        bool found = false;
        auto loaded = store.load(list->id, found);
        if (!loaded) return loaded.error();
        if (found) base = &inFile.emplace(std::move(loaded).value());
    }
    ChatHistoryWriter::Hooks hooks;
    hooks.beforeChange = [this](std::int64_t chatRow, std::size_t kept) { store.settleBeforeChange(chatRow, kept); };
    hooks.nextMessageRow = [this] { return store.nextMessageRow(); };
    ChatHistoryWriter writer(db, std::move(hooks), StoredChatMessages::heldImageLimit);
    auto result = writer.write(base, list);
    if (!result) return result.error();
    // The result is rebased against this store's sources and photos before it becomes the base for
    // the next save and for savedList().
    pending = store.rebase(std::move(result).value(), writer);
    return Unit{};
}

// The transaction works on a copy of the cached list. The cache and the after-commit work are
// taken only when both block and commit succeed; on any error both are dropped and the cache keeps
// the earlier list.
VoidResult ChatHistoryStore::write(const std::function<VoidResult(Transaction&)>& block) {
    Transaction transaction(*this, *database, written);
    auto result = database->write([&](Database&) { return block(transaction); });
    if (!result) return result;
    written = std::move(transaction.pending);
    for (auto& work : transaction.committed) work();
    return result;
}

VoidResult ChatHistoryStore::saveChatList(const ChatListSnapshot& list) {
    return write([&](Transaction& transaction) { return transaction.saveChatList(list); });
}
