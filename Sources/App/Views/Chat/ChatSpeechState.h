#pragma once

#include <optional>
#include <string>

// The one spoken clip every conversation screen shares. The home view model's speech reply
// handling writes it; a screen plays it again while the same text is read and drops it when
// another text is read. The id of the message being read is ChatScreenState::speakingMessageId.
// Main thread only.
struct ChatSpeechState {
    // MP3 bytes of the last spoken reply, or none.
    static inline std::optional<std::string> lastSpeechAudio;

    // A screen about to read `text`, whose cached clip belongs to oldSpeechValue (the screen's
    // own, empty when it opens): the clip when it is for this text; otherwise the clip is
    // dropped, oldSpeechValue becomes the text and there is none (the screen asks for audio).
    static std::optional<std::string> clipFor(const std::string& text, std::string& oldSpeechValue);
};
