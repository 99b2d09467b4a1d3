#pragma once

#include <cstddef>
#include <memory>

// The person's messages that were sent but are not in the history yet: waiting for their
// conversation, for an access token before a screen stores them, or for a photo to be scaled.
// Whoever holds such a message holds a Ticket until the message is stored, or handed on, or
// given back to the person (an error they were shown). The end of the run waits for them to be
// stored and asks before closing over them. Tickets are taken on the main thread.
class UnstoredMessages {
public:
    // Counts one message until it is released or goes; an empty Ticket counts nothing.
    class Ticket {
    public:
        Ticket() = default;
        explicit operator bool() const { return static_cast<bool>(held); }
        void release() { held.reset(); }

    private:
        friend class UnstoredMessages;
        std::shared_ptr<void> held;
    };

    [[nodiscard]] static Ticket take();
    static std::size_t count();
};
