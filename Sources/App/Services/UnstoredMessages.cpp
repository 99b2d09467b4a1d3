#include "UnstoredMessages.h"

#include "Dispatch/MainThread.h"

#include <atomic>

namespace {

// Atomic: the last copy of a ticket may go with work that ran on another thread.
std::atomic<std::size_t> unstored{0};

// One message counted for as long as a ticket to it is kept (copies of a ticket share it).
struct Counted {
    Counted() { ++unstored; }
    ~Counted() { --unstored; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

}  // namespace

UnstoredMessages::Ticket UnstoredMessages::take() {
    assertMainThread();
    Ticket ticket;
    ticket.held = std::make_shared<Counted>();
    return ticket;
}

std::size_t UnstoredMessages::count() { return unstored; }
