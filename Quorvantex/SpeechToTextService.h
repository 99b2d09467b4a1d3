#pragma once

#include "Audio/AudioCapture.h"
#include "Foundation/Result.h"
#include "Reactive/Rx.h"
#include "Speech/SpeechRecognizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Why a recording ended without its owner asking: a final result (no error) or a recognition
// error. The owner puts its microphone button back when it sees this.
struct SpeechRecordingEnd {
    std::optional<Error> error;
};

// Dictation for an input bar: microphone audio goes to the recogniser, and each result text
// reaches the owner's callback on the main thread. An empty text marks a pause: the owner
// fixes what it shows as the base for the following results. Each screen with an input bar
// owns one. Called on the main thread.
class SpeechToTextService {
public:
    // (text, error); the error is always nothing: failures end the recording instead.
    using Callback = std::function<void(const std::string& text, const std::optional<Error>& error)>;

    // The offline recogniser and the default microphone.
    SpeechToTextService();
    SpeechToTextService(std::shared_ptr<SpeechRecognizer> speechRecognizer, std::shared_ptr<AudioCapture> audioEngine);
    ~SpeechToTextService();
    SpeechToTextService(const SpeechToTextService&) = delete;
    SpeechToTextService& operator=(const SpeechToTextService&) = delete;

    // Whether dictation can work here at all: an error with the text to show when the machine
    // has no microphone or no speech model.
    VoidResult availability() const;

    // Starts dictation, first ending one that is running. An error (nothing recording) when
    // dictation is unavailable or the microphone cannot be opened.
    VoidResult startRecording(Callback callback);
    // Ends dictation; the final text still reaches the callback. Harmless when idle.
    void stopRecording();
    // Whether the microphone is recording (what the owner's button shows).
    bool isRunning() const;

    rx::PublishRelay<SpeechRecordingEnd> recordingEndedPublisher;

private:
    struct RecognitionTask {
        Callback callback;
        bool cancelled = false;
    };

    void handle(const std::shared_ptr<RecognitionTask>& task, const SpeechRecognitionEvent& event);
    void cancelTasks();
    void setAmbientSession();

    std::shared_ptr<SpeechRecognizer> speechRecognizer;
    std::shared_ptr<AudioCapture> audioEngine;
    // The task being fed by the microphone.
    std::shared_ptr<RecognitionTask> recognitionTask;
    // A task whose audio has ended and whose final result is still on its way.
    std::shared_ptr<RecognitionTask> finishingTask;
    bool hasRequest = false;
    // Results posted to the main queue check this before touching the service.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};
