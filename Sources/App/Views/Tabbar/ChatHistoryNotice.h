#pragma once

#include "Services/ChatHistoryProblem.h"

#include <QString>

#include <optional>

// What the main screen tells the person when the chat history found at launch is not the one in
// use (kept aside, from a newer version, or locked by another program), with the file's name.
// Each problem is told once per run, however often the main screen appears.
class ChatHistoryNotice {
public:
    // Long enough to read a file name: the time the notice is in view, not covered by the
    // questions or an ad shown at start.
    static constexpr double duration = 6.0;

    static QString text(const ChatHistoryProblem& problem);
    // The text of a problem not yet told in this run, which then counts as told; nothing for no
    // problem or one told before.
    static std::optional<QString> untold(const std::optional<ChatHistoryProblem>& problem);
};
