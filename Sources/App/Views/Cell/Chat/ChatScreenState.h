#pragma once

#include <string>

// Values shared by every conversation screen and the cells it shows. Only one conversation is
// on top at a time, so one process-wide copy serves them all.
struct ChatScreenState {
    // The id of the message being read aloud; its cell shows the speaking indicator.
    inline static std::string speakingMessageId;
};
