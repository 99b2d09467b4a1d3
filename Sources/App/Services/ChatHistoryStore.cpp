#include "ChatHistoryStore.h"

#include "ChatHistorySchema.h"
#include "Foundation/AppPaths.h"

#include <unordered_map>

using objectstore::Database;

std::string ChatHistoryStore::defaultPath() {
    return (apppaths::dataDir() + QStringLiteral("/chat-history.sqlite3")).toStdString();
}

Result<std::shared_ptr<ChatHistoryStore>> ChatHistoryStore::open(const std::string& path) {
    auto database = Database::open(path, ChatHistorySchema::schema());
    if (!database) return database.error();
    return std::shared_ptr<ChatHistoryStore>(new ChatHistoryStore(database.value()));
}

Result<std::shared_ptr<ChatHistoryStore>> ChatHistoryStore::openDefault() {
    static std::shared_ptr<ChatHistoryStore> shared;
    std::string path = defaultPath();
    if (shared && shared->path() == path) return shared;
    shared.reset();
    auto opened = open(path);
    if (opened) shared = opened.value();
    return opened;
}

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
            models.emplace_back(s.text(2), s.int64(3), s.int64(4), s.text(5), s.text(6), s.text(7), s.optionalText(8),
                                std::vector<MessagePtr>{});
        }

        // Read in storage order (no sort over the whole table), then order each chat's messages.
        auto messages = db.prepare("SELECT chat_row, position, id, role, content, image FROM message");
        if (!messages) return messages.error();
        std::vector<std::vector<std::pair<std::int64_t, MessagePtr>>> perChat(models.size());
        for (;;) {
            auto step = messages.value().step();
            if (!step) return step.error();
            if (!step.value()) break;
            auto& s = messages.value();
            auto it = indexOfRow.find(s.int64(0));
            if (it == indexOfRow.end()) continue;  // a chat of another list
            perChat[it->second].emplace_back(
                s.int64(1), makeMessage(MessageModel(s.text(2), s.text(3), s.text(4), s.optionalText(5))));
        }
        for (std::size_t c = 0; c < models.size(); ++c) {
            auto& found = perChat[c];
            std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            models[c].messageList.reserve(found.size());
            for (auto& entry : found) models[c].messageList.push_back(std::move(entry.second));
        }
        list.chatList.reserve(models.size());
        for (auto& model : models) list.chatList.push_back(makeChat(std::move(model)));
        return Unit{};
    });
    if (!loaded) return loaded.error();
    return WrittenChatList{makeChatList(std::move(list)), std::move(rows)};
}

Result<std::optional<ChatListSnapshot>> ChatHistoryStore::readChatList(const std::string& id) {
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
        added = db.changes() > 0;
        return Unit{};
    });
    if (!done) return done.error();
    if (added) written = WrittenChatList{makeChatList(ChatListModel(id, {})), {}};
    return added;
}

VoidResult ChatHistoryStore::Transaction::saveChatList(const ChatListSnapshot& list) {
    if (!list) return Error{"ChatHistory", 1, "No chat list to save"};
    ChatHistoryWriter writer(db);
    const WrittenChatList* base = pending && pending->list->id == list->id ? &*pending : nullptr;
    auto result = writer.write(base, list);
    if (!result) return result.error();
    pending = std::move(result).value();
    return Unit{};
}

VoidResult ChatHistoryStore::write(const std::function<VoidResult(Transaction&)>& block) {
    Transaction transaction(*database, written);
    auto result = database->write([&](Database&) { return block(transaction); });
    if (!result) return result;
    written = std::move(transaction.pending);
    for (auto& work : transaction.committed) work();
    return result;
}

VoidResult ChatHistoryStore::saveChatList(const ChatListSnapshot& list) {
    return write([&](Transaction& transaction) { return transaction.saveChatList(list); });
}
