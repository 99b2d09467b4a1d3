#pragma once

#include "MessageModel.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

using MessageVector = std::vector<MessagePtr>;
// A chat's messages, oldest first, shared and immutable; holding it keeps them in memory.
using MessageListPtr = std::shared_ptr<const MessageVector>;

// The messages of a chat as the history file holds them. The history store makes these: the
// count and the last message are known without reading the others; load() reads them once and
// shares them while anyone holds the result.
class MessageSource {
public:
    virtual ~MessageSource() = default;
    virtual std::size_t count() const = 0;  // may read the file the first time
    virtual MessagePtr last() const = 0;  // nullptr when there are none
    virtual MessageListPtr load() const = 0;
};

// The messages of one chat, held lazily: what a list cell shows (size(), last()) costs nothing,
// and load() reads the whole list when a conversation, a request or an edit needs it.
//
// A list is an immutable value. appending() and keepingFirst() make new lists that share the
// stored part with this one, so adding a message to a chat never reads its older messages.
// Lists made from a vector (new chats, tests) simply hold their messages.
class MessageList {
public:
    MessageList() = default;
    MessageList(MessageVector messages);
    MessageList(std::initializer_list<MessagePtr> messages) : MessageList(MessageVector(messages)) {}
    // Every message of `source` (a non-empty one); its count is not asked for until needed.
    explicit MessageList(std::shared_ptr<const MessageSource> source);
    // The first `count` messages of `source` (all of them when count is larger).
    MessageList(std::shared_ptr<const MessageSource> source, std::size_t count);
    // The first `count` messages of `source`, then `held`.
    MessageList(std::shared_ptr<const MessageSource> source, std::size_t count, MessageVector held);

    std::size_t size() const { return storedCount() + (tail ? tail->size() : 0); }
    bool empty() const { return !source && (!tail || tail->empty()); }
    // The newest message, or nullptr; never reads the others.
    MessagePtr last() const;
    // Every message, oldest first (read from the history file when not in memory). Keep the
    // result while you use it: it is what holds the messages in memory.
    MessageListPtr load() const;
    // One message by index (reads the list unless something holds it): for one-off look-ups.
    MessagePtr at(std::size_t index) const { return load()->at(index); }

    MessageList appending(MessagePtr message) const;
    // The first `count` messages (all when count is larger).
    MessageList keepingFirst(std::size_t count) const;

    // How the list is made up: a prefix of a stored source, then messages held here.
    const std::shared_ptr<const MessageSource>& storedSource() const { return source; }
    std::size_t storedCount() const { return sourceCount == wholeSource ? source->count() : sourceCount; }
    const MessageListPtr& heldMessages() const { return tail; }

    // Equal messages, compared by value (reads both lists when needed).
    bool operator==(const MessageList& other) const;

private:
    static constexpr std::size_t wholeSource = static_cast<std::size_t>(-1);

    std::shared_ptr<const MessageSource> source;  // never an empty one
    std::size_t sourceCount = 0;                  // or wholeSource
    MessageListPtr tail;  // after the stored prefix; null when none
};
