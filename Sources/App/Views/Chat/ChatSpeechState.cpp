#include "ChatSpeechState.h"

std::optional<std::string> ChatSpeechState::clipFor(const std::string& text, std::string& oldSpeechValue) {
    if (text != oldSpeechValue) {
        oldSpeechValue = text;
        lastSpeechAudio.reset();
    }
    return lastSpeechAudio;
}
