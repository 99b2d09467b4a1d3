#pragma once

#include "SpeechRecognizer.h"

#include <mutex>

// A recogniser whose results a test scripts: it records what it was asked and sends the events
// the test gives it to the running task's handler, on the caller's thread.
class ScriptedSpeechRecognizer : public SpeechRecognizer {
public:
    VoidResult availability() const override;
    void start(Handler handler) override;
    void feed(std::vector<std::int16_t> samples) override;
    void stop() override;
    void cancel() override;

    void setAvailability(VoidResult result);
    // Sends the event to the running task, if any (an error or final ends that task).
    void emit(const SpeechRecognitionEvent& event);

    int startCount() const;
    int stopCount() const;
    int cancelCount() const;
    std::size_t samplesFed() const;
    bool hasTask() const;

private:
    mutable std::mutex mutex;
    VoidResult available = Unit{};
    Handler handler;
    int starts = 0;
    int stops = 0;
    int cancels = 0;
    std::size_t samples = 0;
};
