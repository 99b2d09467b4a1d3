/*
 * Keeps a chat list newest-first by editedDate after one chat's date changes. A scan of the other
 * chats decides whether a full stable sort is needed; otherwise the changed chat alone moves to
 * its place with one rotate.
 */
#include "ChatListOrder.h"

#include <algorithm>

namespace chatlistorder {

void sortAfterChange(std::vector<ChatPtr>& list, std::size_t changed) {
    auto newer = [](const ChatPtr& a, const ChatPtr& b) { return a->editedDate > b->editedDate; };
    bool othersInOrder = true;
    const ChatModel* previous = nullptr;
    // The changed chat is skipped, so its new date cannot fail the check; the scan stops at the
    // first pair of other chats out of order.
    for (std::size_t i = 0; i < list.size() && othersInOrder; ++i) {
        if (i == changed) continue;
        if (previous && previous->editedDate < list[i]->editedDate) othersInOrder = false;
        previous = list[i].get();
    }
    if (!othersInOrder) {
        std::stable_sort(list.begin(), list.end(), newer);
        return;
    }
    // Where a stable sort puts it: after every newer chat, and among chats of the same time
    // after those that stood before it.
    const std::int64_t date = list[changed]->editedDate;
    std::size_t target = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == changed) continue;
        std::int64_t other = list[i]->editedDate;
        // The others are in order, so the scan stops at the first chat that does not go before
        // this one. Example: dates [9,7,5,8] with changed=3: 9 counts, 7 stops the scan, and
        // target is 1.
        if (other > date || (other == date && i < changed)) {
            ++target;
        } else {
            break;
        }
    }
    // Moving up shifts the chats from target to changed-1 down one place; moving down shifts the
    // chats after it up one place, so it lands at index target. Example: [9,3,7,5] with changed=1,
    // new date 4, gives target 3 and [9,7,5,4].
    if (target < changed) {
        std::rotate(list.begin() + static_cast<std::ptrdiff_t>(target), list.begin() + static_cast<std::ptrdiff_t>(changed),
                    list.begin() + static_cast<std::ptrdiff_t>(changed) + 1);
    } else if (target > changed) {
        std::rotate(list.begin() + static_cast<std::ptrdiff_t>(changed), list.begin() + static_cast<std::ptrdiff_t>(changed) + 1,
                    list.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    }
}

}  // namespace chatlistorder
