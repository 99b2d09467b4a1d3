#pragma once

#include "Foundation/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a recognition task reports, in order: partial transcripts of the current segment of
// speech, an end of utterance when a pause closes a segment (the next partials start a new
// segment), and once the audio has ended a final transcript of the last segment. An error
// ends the task; nothing follows it.
struct SpeechRecognitionEvent {
    enum class Kind { partial, endOfUtterance, final, error };
    Kind kind = Kind::partial;
    std::string text;
    Error error;

    static SpeechRecognitionEvent partial(std::string text) { return {Kind::partial, std::move(text), {}}; }
    static SpeechRecognitionEvent endOfUtterance() { return {Kind::endOfUtterance, {}, {}}; }
    static SpeechRecognitionEvent final(std::string text) { return {Kind::final, std::move(text), {}}; }
    static SpeechRecognitionEvent failure(Error error) { return {Kind::error, {}, std::move(error)}; }
};

// A speech recogniser for US English fed with 16 kHz mono s16 samples. One task at a time:
// start() cancels a task that is still running. The handler may run on any thread.
class SpeechRecognizer {
public:
    using Handler = std::function<void(const SpeechRecognitionEvent&)>;

    virtual ~SpeechRecognizer() = default;
    // An error when recognition cannot work here (no model installed, built without one).
    virtual VoidResult availability() const = 0;
    virtual void start(Handler handler) = 0;
    virtual void feed(std::vector<std::int16_t> samples) = 0;
    // The audio has ended: the final transcript follows.
    virtual void stop() = 0;
    // Ends the task at once; its handler is not called again.
    virtual void cancel() = 0;
};
