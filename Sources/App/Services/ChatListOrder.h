#pragma once

#include "Models/ChatModel.h"

#include <cstddef>
#include <vector>

namespace chatlistorder {

// Chats are listed by editedDate, newest first, in a stable order. After the chat at `changed`
// got a new editedDate this gives the same list as a stable sort of the whole list, but when the
// others were already in order it only moves that one chat.
void sortAfterChange(std::vector<ChatPtr>& list, std::size_t changed);

}  // namespace chatlistorder
