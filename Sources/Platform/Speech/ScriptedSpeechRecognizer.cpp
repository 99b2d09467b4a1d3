/*
 * Every call only records, under one mutex, what it was asked: start keeps the handler, feed adds
 * to the sample count, cancel drops the handler, and the accessors read these back. emit is the
 * only path to the handler.
 */
#include "ScriptedSpeechRecognizer.h"

VoidResult ScriptedSpeechRecognizer::availability() const {
    std::lock_guard lock(mutex);
    return available;
}

void ScriptedSpeechRecognizer::start(Handler newHandler) {
    std::lock_guard lock(mutex);
    ++starts;
    handler = std::move(newHandler);
}

void ScriptedSpeechRecognizer::feed(std::vector<std::int16_t> fed) {
    std::lock_guard lock(mutex);
    samples += fed.size();
}

void ScriptedSpeechRecognizer::stop() {
    std::lock_guard lock(mutex);
    ++stops;
}

void ScriptedSpeechRecognizer::cancel() {
    std::lock_guard lock(mutex);
    ++cancels;
    handler = nullptr;
}

void ScriptedSpeechRecognizer::setAvailability(VoidResult result) {
    std::lock_guard lock(mutex);
    available = std::move(result);
}

void ScriptedSpeechRecognizer::emit(const SpeechRecognitionEvent& event) {
    Handler current;
    {
        std::lock_guard lock(mutex);
        current = handler;
        // A final or error clears the handler before the call, so hasTask is already false inside
        // it and later emits reach nothing.
        if (event.kind == SpeechRecognitionEvent::Kind::final || event.kind == SpeechRecognitionEvent::Kind::error)
            handler = nullptr;
    }
    // Called outside the lock, so the handler may call back into this recogniser without blocking
    // on the same mutex.
    if (current) current(event);
}

int ScriptedSpeechRecognizer::startCount() const {
    std::lock_guard lock(mutex);
    return starts;
}

int ScriptedSpeechRecognizer::stopCount() const {
    std::lock_guard lock(mutex);
    return stops;
}

int ScriptedSpeechRecognizer::cancelCount() const {
    std::lock_guard lock(mutex);
    return cancels;
}

std::size_t ScriptedSpeechRecognizer::samplesFed() const {
    std::lock_guard lock(mutex);
    return samples;
}

bool ScriptedSpeechRecognizer::hasTask() const {
    std::lock_guard lock(mutex);
    return handler != nullptr;
}
