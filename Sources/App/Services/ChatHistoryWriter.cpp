/*
 * Stores a ChatListSnapshot in the chat and message tables as the smallest change from a base
 * list, which carries the row and position of each chat as last written. write() pairs old and new
 * chats: first the unchanged ends by identity, then an in-order walk over the middle, then by
 * pointer and by id. It deletes unpaired old chats, inserts unpaired new ones, updates changed
 * ones and rewrites only the changed tail of their messages. Positions fill the gaps between
 * neighbours, and the whole list is renumbered only when a gap is too narrow. Without a usable
 * base, rewrite() replaces all of the list's chats. chatsWritten and photos tell the store which
 * chats were stored and which large images went to which rows.
 */
#include "ChatHistoryWriter.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

using objectstore::Statement;

namespace {

// This is the spacing of a fresh numbering (1024, 2048, 3072, …), which leaves room to insert
// between neighbours later.
constexpr double positionStep = 1024.0;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The pointers are compared first, so a shared message object needs no value comparison.
bool sameMessage(const MessagePtr& a, const MessagePtr& b) { return a == b || *a == *b; }

// Positions for `count` chats strictly between lo and hi (either may be infinite), or nothing
// when the gap is too narrow for distinct numbers.
std::optional<std::vector<double>> spread(double lo, double hi, std::size_t count) {
    std::vector<double> out;
    out.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        double p;
        if (lo == -infinity && hi == infinity) {
            p = positionStep * static_cast<double>(t + 1);
        } else if (lo == -infinity) {
            p = hi - positionStep * static_cast<double>(count - t);
        } else if (hi == infinity) {
            p = lo + positionStep * static_cast<double>(t + 1);
        } else {
            p = lo + (hi - lo) * static_cast<double>(t + 1) / static_cast<double>(count + 1);
        }
        double previous = out.empty() ? lo : out.back();
        // The test fails when rounding makes a position equal to its neighbour, and it also
        // rejects NaN, so the caller falls back to renumbering.
        if (!(p > previous && p < hi)) return std::nullopt;
        out.push_back(p);
    }
    return out;
}

}  // namespace

// Each statement is prepared once per writer and reset before every use, so bindings and steps
// from the last use do not carry over. The returned pointer stays valid as long as the writer
// does.
Result<Statement*> ChatHistoryWriter::statement(std::optional<Statement>& slot, const char* sql) {
    if (!slot) {
        auto prepared = db.prepare(sql);
        if (!prepared) return prepared.error();
        slot.emplace(std::move(prepared).value());
    }
    slot->reset();
    return &*slot;
}

// The new chat's row comes back through `row`. The chat is recorded in chatsWritten for rebasing,
// and with no old chat every message is inserted from position 0.
VoidResult ChatHistoryWriter::insertChat(std::size_t index, const std::string& listId, const ChatModel& chat,
                                         double position, std::int64_t& row) {
    auto s = statement(insertChatStmt,
                       "INSERT INTO chat (list_id, position, id, created_date, edited_date, title, model_id, tutor_id, "
                       "task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!s) return s.error();
    s.value()->bind(1, listId).bind(2, position).bind(3, chat.id).bind(4, chat.createdDate).bind(5, chat.editedDate);
    s.value()->bind(6, chat.title).bind(7, chat.modelID).bind(8, chat.tutorID).bind(9, chat.taskID);
    if (auto r = s.value()->run(); !r) return r;
    row = db.lastInsertRowId();
    chatsWritten.push_back(index);
    return writeMessages(index, row, nullptr, chat);
}

// Only the chat's own fields and its position change here; its messages are handled by
// writeMessages.
VoidResult ChatHistoryWriter::updateChat(std::int64_t row, const ChatModel& chat, double position) {
    auto s = statement(updateChatStmt,
                       "UPDATE chat SET position = ?, id = ?, created_date = ?, edited_date = ?, title = ?, "
                       "model_id = ?, tutor_id = ?, task_id = ? WHERE row = ?");
    if (!s) return s.error();
    s.value()->bind(1, position).bind(2, chat.id).bind(3, chat.createdDate).bind(4, chat.editedDate);
    s.value()->bind(5, chat.title).bind(6, chat.modelID).bind(7, chat.tutorID).bind(8, chat.taskID).bind(9, row);
    return s.value()->run();
}

VoidResult ChatHistoryWriter::updatePosition(std::int64_t row, double position) {
    auto s = statement(positionStmt, "UPDATE chat SET position = ? WHERE row = ?");
    if (!s) return s.error();
    s.value()->bind(1, position).bind(2, row);
    return s.value()->run();
}

VoidResult ChatHistoryWriter::deleteChat(std::int64_t row) {
    // kept 0 pins every source of this chat that still counts messages before the rows vanish. The
    // messages are deleted before the chat row that they reference.
    if (hooks.beforeChange) hooks.beforeChange(row, 0);
    auto messages = statement(deleteMessagesStmt, "DELETE FROM message WHERE chat_row = ?");
    if (!messages) return messages.error();
    messages.value()->bind(1, row);
    if (auto r = messages.value()->run(); !r) return r;
    auto chat = statement(deleteChatStmt, "DELETE FROM chat WHERE row = ?");
    if (!chat) return chat.error();
    chat.value()->bind(1, row);
    return chat.value()->run();
}

VoidResult ChatHistoryWriter::writeMessages(std::size_t index, std::int64_t row, const ChatModel* old,
                                            const ChatModel& next) {
    // Messages only change at the end (append, or cut from an edited message on): keep the
    // common beginning, delete the old rest, insert the new rest.
    const std::size_t keep = old ? commonBeginning(old->messageList, next.messageList) : 0;

    // What is to be inserted is taken in hand before anything is cut, pictures included: it may
    // come from the very rows the cut removes. New messages are normally held by the list itself;
    // only a list from elsewhere is read.
    const MessageList& list = next.messageList;
    std::vector<std::pair<MessagePtr, std::optional<std::string>>> added;
    if (keep < list.size()) {
        MessageListPtr all;
        // A load is needed when the new part starts inside the stored part, or when the list holds
        // no messages of its own; otherwise the held messages are read at index i - storedCount.
        if (keep < list.storedCount() || !list.heldMessages()) all = list.load();
        added.reserve(list.size() - keep);
        for (std::size_t i = keep; i < list.size(); ++i) {
            MessagePtr m = all ? (*all)[i] : (*list.heldMessages())[i - list.storedCount()];
            std::optional<std::string> image = m->image.text();
            added.emplace_back(std::move(m), std::move(image));
        }
    }

    // The sources are settled only when rows will actually be cut or added.
    if (old && hooks.beforeChange && (keep < old->messageList.size() || !added.empty())) hooks.beforeChange(row, keep);
    if (old && keep < old->messageList.size()) {
        auto cut = statement(cutMessagesStmt, "DELETE FROM message WHERE chat_row = ? AND position >= ?");
        if (!cut) return cut.error();
        cut.value()->bind(1, row).bind(2, static_cast<std::int64_t>(keep));
        if (auto r = cut.value()->run(); !r) return r;
    }
    for (std::size_t k = 0; k < added.size(); ++k) {
        const MessageModel& m = *added[k].first;
        const std::optional<std::string>& image = added[k].second;
        std::optional<std::int64_t> messageRow;
        // Without the hook the row is bound as NULL, the database picks it, and lastInsertRowId()
        // reports it below.
        if (hooks.nextMessageRow) {
            auto next = hooks.nextMessageRow();
            if (!next) return next.error();
            messageRow = next.value();
        }
        auto s = statement(insertMessageStmt, "INSERT INTO message (row, chat_row, position, id, role, content, image) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (!s) return s.error();
        if (messageRow) s.value()->bind(1, *messageRow);
        else s.value()->bind(1, std::nullopt);
        s.value()->bind(2, row).bind(3, static_cast<std::int64_t>(keep + k)).bind(4, m.id).bind(5, m.role);
        s.value()->bind(6, m.content).bind(7, image);
        if (auto r = s.value()->run(); !r) return r;
        // Only images larger than heldImageLimit are recorded, with the chat index, message index,
        // row and size, so the store can swap the held text for a stored image. Smaller images
        // stay in memory.
        if (image && image->size() > heldImageLimit) {
            photos.push_back({index, keep + k, messageRow ? *messageRow : db.lastInsertRowId(), image->size()});
        }
    }
    return Unit{};
}

std::size_t ChatHistoryWriter::commonBeginning(const MessageList& a, const MessageList& b) {
    // Lists made from one another share their stored part: no message needs reading.
    if (a.storedSource() && a.storedSource() == b.storedSource()) {
        // Both stored parts are leading runs of the same rows, so the smaller count is surely
        // common. Equal messages beyond it may be rewritten, but a differing message is never
        // kept.
        if (a.storedCount() != b.storedCount()) return std::min(a.storedCount(), b.storedCount());
        std::size_t keep = a.storedCount();
        const MessageListPtr& x = a.heldMessages();
        const MessageListPtr& y = b.heldMessages();
        for (std::size_t i = 0; x && y && i < x->size() && i < y->size() && sameMessage((*x)[i], (*y)[i]); ++i) ++keep;
        return keep;
    }
    // Lists with different sources are both loaded in full and compared message by message.
    const MessageListPtr x = a.load(), y = b.load();
    std::size_t keep = 0;
    while (keep < x->size() && keep < y->size() && sameMessage((*x)[keep], (*y)[keep])) ++keep;
    return keep;
}

// The list row is kept or created. Messages are deleted through the subquery before the chats,
// because after the chats are deleted the subquery would find nothing. Every chat is then inserted
// with a fresh numbering.
Result<WrittenChatList> ChatHistoryWriter::rewrite(const ChatListSnapshot& next) {
    auto list = db.prepare("INSERT OR IGNORE INTO chat_list (id) VALUES (?)");
    if (!list) return list.error();
    list.value().bind(1, next->id);
    if (auto r = list.value().run(); !r) return r.error();
    auto messages = db.prepare("DELETE FROM message WHERE chat_row IN (SELECT row FROM chat WHERE list_id = ?)");
    auto chats = db.prepare("DELETE FROM chat WHERE list_id = ?");
    if (!messages) return messages.error();
    if (!chats) return chats.error();
    messages.value().bind(1, next->id);
    chats.value().bind(1, next->id);
    if (auto r = messages.value().run(); !r) return r.error();
    if (auto r = chats.value().run(); !r) return r.error();

    WrittenChatList written{next, {}};
    written.rows.reserve(next->chatList.size());
    for (std::size_t i = 0; i < next->chatList.size(); ++i) {
        ChatRowRef ref{0, positionStep * static_cast<double>(i + 1)};
        if (auto r = insertChat(i, next->id, *next->chatList[i], ref.position, ref.row); !r) return r.error();
        written.rows.push_back(ref);
    }
    return written;
}

Result<WrittenChatList> ChatHistoryWriter::write(const WrittenChatList* base, const ChatListSnapshot& next) {
    // The base is unusable when it is missing, has no list, or belongs to another list id.
    if (!base || !base->list || base->list->id != next->id) return rewrite(next);

    const auto& oldList = base->list->chatList;
    const auto& newList = next->chatList;
    const std::size_t n = oldList.size(), m = newList.size();

    // Unchanged beginning and end, by identity: most writes change one chat near the front.
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && oldList[prefix] == newList[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && oldList[n - 1 - suffix] == newList[m - 1 - suffix]) ++suffix;
    const std::size_t oldEnd = n - suffix, newEnd = m - suffix;

    // Match the middle. A walk over both sides pairs the same objects in order, stepping over
    // one inserted or removed chat at a time (a chat moved to the front shifts all the others by
    // one); what is left is paired by identity, then by id.
    std::vector<char> used(n, 0);
    std::vector<std::ptrdiff_t> match(m, -1);
    std::vector<char> unchanged(m, 0);
    auto pair = [&](std::size_t j, std::size_t i, bool same) {
        used[i] = 1;
        match[j] = static_cast<std::ptrdiff_t>(i);
        unchanged[j] = same ? 1 : 0;
    };
    // For example, when C of old [A,B,C,D] is edited and moved to the front, new is [C',A,B,D] and
    // the suffix holds D. The walk skips C' because old A is the next new chat, then pairs A and B
    // unchanged. C is left loose, and C' is paired with it by id as a changed chat.
    for (std::size_t i = prefix, j = prefix; i < oldEnd && j < newEnd;) {
        if (oldList[i] == newList[j]) {
            pair(j++, i++, true);
        } else if (j + 1 < newEnd && oldList[i] == newList[j + 1]) {
            ++j;
        } else {
            ++i;
        }
    }
    std::vector<std::size_t> looseOld;
    for (std::size_t i = prefix; i < oldEnd; ++i) {
        if (!used[i]) looseOld.push_back(i);
    }
    std::unordered_map<const ChatModel*, std::size_t> byPointer;
    std::unordered_multimap<std::string_view, std::size_t> byId;
    bool indexed = false;
    // The indexes are built only if some new chat is left unmatched, and the loop stops once no
    // old chat is left to pair.
    for (std::size_t j = prefix; j < newEnd && !looseOld.empty(); ++j) {
        if (match[j] >= 0) continue;
        if (!indexed) {
            // Which of several chats with one id is taken only affects how much is rewritten.
            for (std::size_t i : looseOld) {
                byPointer.emplace(oldList[i].get(), i);
                byId.emplace(oldList[i]->id, i);
            }
            indexed = true;
        }
        auto same = byPointer.find(newList[j].get());
        // Duplicate pointers keep the first index they were given, so a pair already made is
        // skipped here and the search falls through to the id.
        if (same != byPointer.end() && !used[same->second]) {
            pair(j, same->second, true);
            continue;
        }
        auto range = byId.equal_range(newList[j]->id);
        for (auto it = range.first; it != range.second; ++it) {
            if (!used[it->second]) {
                pair(j, it->second, false);
                break;
            }
        }
    }

    // Positions: unchanged chats keep theirs while they stay in order; the others take numbers
    // in the gaps, and only when a gap is exhausted is the whole list renumbered.
    const double lo = prefix > 0 ? base->rows[prefix - 1].position : -infinity;
    const double hi = suffix > 0 ? base->rows[oldEnd].position : infinity;
    std::vector<double> position(m, 0);
    std::vector<char> kept(m, 0);
    double last = lo;
    for (std::size_t j = prefix; j < newEnd; ++j) {
        if (!unchanged[j]) continue;
        double p = base->rows[static_cast<std::size_t>(match[j])].position;
        // An unchanged chat keeps its old position only while the positions kept so far keep
        // rising. One found out of order gets a new position, which costs one row update.
        if (p > last && p < hi) {
            kept[j] = 1;
            position[j] = p;
            last = p;
        }
    }
    bool renumber = false;
    // Each run of chats without a kept position is spread between its neighbours. In the example
    // above, C' runs alone between -infinity and A's 1024 and takes 0.
    for (std::size_t j = prefix; j < newEnd && !renumber;) {
        if (kept[j]) {
            ++j;
            continue;
        }
        std::size_t runEnd = j;
        while (runEnd < newEnd && !kept[runEnd]) ++runEnd;
        double a = j > prefix ? position[j - 1] : lo;
        double b = runEnd < newEnd ? position[runEnd] : hi;
        auto spots = spread(a, b, runEnd - j);
        if (!spots) {
            renumber = true;
            break;
        }
        std::copy(spots->begin(), spots->end(), position.begin() + static_cast<std::ptrdiff_t>(j));
        j = runEnd;
    }

    // The rows are laid out at the same index as next's chats; the prefix and suffix reuse the
    // base's rows and positions unchanged.
    WrittenChatList written{next, std::vector<ChatRowRef>(m)};
    for (std::size_t j = 0; j < prefix; ++j) written.rows[j] = base->rows[j];
    for (std::size_t k = 0; k < suffix; ++k) written.rows[newEnd + k] = base->rows[oldEnd + k];

    // Loose old chats are deleted before the middle is written.
    for (std::size_t i = prefix; i < oldEnd; ++i) {
        if (!used[i]) {
            if (auto r = deleteChat(base->rows[i].row); !r) return r.error();
        }
    }
    for (std::size_t j = prefix; j < newEnd; ++j) {
        ChatRowRef& ref = written.rows[j];
        ref.position = position[j];
        if (match[j] < 0) {
            // When a renumbering is due, a chat without a spread position is inserted at 0 for now
            // and moved by the renumbering below.
            if (auto r = insertChat(j, next->id, *newList[j], ref.position, ref.row); !r) return r.error();
            continue;
        }
        auto i = static_cast<std::size_t>(match[j]);
        ref.row = base->rows[i].row;
        if (unchanged[j]) {
            // A paired chat whose object is unchanged needs only its new position written, and
            // only when it did not keep its old one.
            if (!kept[j]) {
                if (auto r = updatePosition(ref.row, ref.position); !r) return r.error();
            }
            continue;
        }
        if (auto r = updateChat(ref.row, *newList[j], ref.position); !r) return r.error();
        chatsWritten.push_back(j);
        if (auto r = writeMessages(j, ref.row, oldList[i].get(), *newList[j]); !r) return r.error();
    }
    // The renumbering covers every chat, the prefix and suffix included, so that positions rise
    // through the whole list again.
    if (renumber) {
        for (std::size_t j = 0; j < m; ++j) {
            written.rows[j].position = positionStep * static_cast<double>(j + 1);
            if (auto r = updatePosition(written.rows[j].row, written.rows[j].position); !r) return r.error();
        }
    }
    return written;
}
