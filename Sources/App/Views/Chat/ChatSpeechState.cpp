/*
 * Returns the shared spoken clip while a screen reads the same text, dropping it and storing the
 * new text otherwise.
 */
#include "ChatSpeechState.h"
#include "Dispatch/MainThread.h"

std::optional<std::string> ChatSpeechState::clipFor(const std::string& text, std::string& oldSpeechValue) {
    assertMainThread();
    if (text != oldSpeechValue) {
        oldSpeechValue = text;
        lastSpeechAudio.reset();
    }
    return lastSpeechAudio;
}
