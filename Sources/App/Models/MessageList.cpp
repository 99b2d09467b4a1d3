/*
 * Each list is a prefix of a MessageSource plus a vector held in memory, and size and last message
 * come from the source's count and last message without reading the history. load() joins the two
 * parts only when it must. appending() and keepingFirst() copy the list and replace just the held
 * vector or the prefix length. A prefix of zero drops the source, so emptiness is decided without
 * asking it anything.
 */
#include "MessageList.h"

#include <algorithm>

namespace {

// One shared empty vector, so load() on an empty list returns a usable pointer without allocating
// each time.
const MessageListPtr& noMessages() {
    static const MessageListPtr none = std::make_shared<const MessageVector>();
    return none;
}

}  // namespace

MessageList::MessageList(MessageVector messages) {
    if (!messages.empty()) tail = std::make_shared<const MessageVector>(std::move(messages));
}

MessageList::MessageList(std::shared_ptr<const MessageSource> source)
    : source(std::move(source)), sourceCount(this->source ? wholeSource : 0) {}

MessageList::MessageList(std::shared_ptr<const MessageSource> source, std::size_t count)
    : source(std::move(source)), sourceCount(this->source ? std::min(count, this->source->count()) : 0) {
    // A zero prefix drops the source, so a held source always has messages and empty() need only
    // test it; this->source is used because the parameter was moved from.
    if (sourceCount == 0) this->source.reset();
}

MessageList::MessageList(std::shared_ptr<const MessageSource> source, std::size_t count, MessageVector held)
    : MessageList(std::move(source), count) {
    if (!held.empty()) tail = std::make_shared<const MessageVector>(std::move(held));
}

MessagePtr MessageList::last() const {
    // keepingFirst() can leave an empty held vector, hence the emptiness test before back().
    if (tail && !tail->empty()) return tail->back();
    if (!source) return nullptr;
    const std::size_t count = storedCount();
    // A whole-source prefix, or one as long as the source, lets the source answer without a full
    // read; only a shorter prefix loads, e.g. prefix 4 of 10 returns the loaded list's fourth
    // message.
    if (sourceCount == wholeSource || count == source->count()) return source->last();
    const MessageListPtr stored = source->load();
    return count <= stored->size() ? (*stored)[count - 1] : nullptr;
}

MessageListPtr MessageList::load() const {
    if (!source) return tail ? tail : noMessages();
    MessageListPtr stored = source->load();
    const std::size_t count = storedCount();
    // A prefix covering every stored message with nothing held returns the stored list itself,
    // uncopied.
    if (count == stored->size() && (!tail || tail->empty())) return stored;
    // The joined list also holds the stored one: while a caller keeps it, the source still has
    // its messages in memory and the next load() only joins again.
    struct Joined {
        MessageListPtr stored;
        MessageVector all;
    };
    auto joined = std::make_shared<Joined>();
    joined->all.reserve(size());
    joined->all.insert(joined->all.end(), stored->begin(),
                       stored->begin() + static_cast<std::ptrdiff_t>(std::min(count, stored->size())));
    if (tail) joined->all.insert(joined->all.end(), tail->begin(), tail->end());
    joined->stored = std::move(stored);
    // The aliasing constructor points at all while owning the Joined block, so the stored list
    // lives as long as the result.
    return MessageListPtr(joined, &joined->all);
}

MessageList MessageList::appending(MessagePtr message) const {
    MessageList next = *this;
    auto grown = std::make_shared<MessageVector>();
    grown->reserve((tail ? tail->size() : 0) + 1);
    if (tail) grown->insert(grown->end(), tail->begin(), tail->end());
    grown->push_back(std::move(message));
    next.tail = std::move(grown);
    return next;
}

MessageList MessageList::keepingFirst(std::size_t count) const {
    if (count >= size()) return *this;
    MessageList next = *this;
    const std::size_t stored = storedCount();
    if (count >= stored) {
        // tail is non-null here because count < size(); e.g. 10 stored and 3 held: count 12 keeps
        // 2 held, and count 10 keeps an empty held vector.
        next.tail = std::make_shared<const MessageVector>(tail->begin(), tail->begin() + static_cast<std::ptrdiff_t>(count - stored));
        return next;
    }
    // E.g. count 7 of 10 stored drops the held messages and shortens the prefix; count 0 also
    // drops the source.
    next.tail.reset();
    next.sourceCount = count;
    if (count == 0) next.source.reset();
    return next;
}

bool MessageList::operator==(const MessageList& other) const {
    if (size() != other.size()) return false;
    // Same source, prefix length and held vector mean equal without loading either list.
    if (source == other.source && storedCount() == other.storedCount() && tail == other.tail) return true;
    const MessageListPtr a = load(), b = other.load();
    return std::equal(a->begin(), a->end(), b->begin(), b->end(),
                      [](const MessagePtr& x, const MessagePtr& y) { return x == y || *x == *y; });
}
