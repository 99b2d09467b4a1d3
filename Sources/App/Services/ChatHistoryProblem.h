#pragma once

#include "Foundation/Error.h"

#include <string>

// Why the chat history in use is not the file found at launch: that file could not be used and
// was kept aside (a new history started in its place), it was written by a newer version of the
// app (it is left as it is, and no chat can be read or saved), or another program holds it locked
// (chats are kept in memory and saved once it is free).
struct ChatHistoryProblem {
    enum class Kind { keptAside, newerVersion, locked };

    Kind kind = Kind::keptAside;
    std::string file;  // the kept-aside copy, or the newer or locked file left in place
    Error error;

    bool operator==(const ChatHistoryProblem&) const = default;
};
