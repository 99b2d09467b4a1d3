#pragma once

#include <optional>
#include <string>

// What every conversation screen shares about reading aloud: the one cached clip and the message
// being read. The home view model's speech reply handling writes it; the screens read it, play the
// clip again while the same text is read and drop it when another text is read. Main thread only.
struct ChatSpeechState {
    // MP3 bytes of the last spoken reply, or none.
    static inline std::optional<std::string> lastSpeechAudio;
    // Id of the message being read aloud; empty when none.
    static inline std::string speakingMessageId;
};
