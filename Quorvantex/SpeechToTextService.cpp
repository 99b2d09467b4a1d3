/*
 * Runs dictation: the recogniser is started with a handler that moves each result onto the main
 * thread, and the microphone's samples are fed straight to it. handle() passes results to the
 * task's callback and, on a final result or an error, ends the recording. Two task slots let a
 * stopped recording still deliver its final result while the service is idle. cancelTasks marks
 * both slots cancelled so that queued results for them are dropped. Each start switches the audio
 * session to recording, and each stop switches it back to ambient.
 */
#include "SpeechToTextService.h"

#include "Audio/AudioSession.h"
#include "Audio/MicrophoneCapture.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Speech/PocketsphinxRecognizer.h"

SpeechToTextService::SpeechToTextService()
    : SpeechToTextService(std::make_shared<PocketsphinxRecognizer>(), std::make_shared<MicrophoneCapture>()) {}

SpeechToTextService::SpeechToTextService(std::shared_ptr<SpeechRecognizer> speechRecognizer,
                                         std::shared_ptr<AudioCapture> audioEngine)
    : speechRecognizer(std::move(speechRecognizer)), audioEngine(std::move(audioEngine)) {}

SpeechToTextService::~SpeechToTextService() {
    // Stopping the microphone can spin a nested event loop (QAudioSource does), which would
    // deliver queued results to an owner that is already going: cut them off first.
    lifetime.reset();
    cancelTasks();
    audioEngine->stop();
}

// The recogniser is checked first, so its error is the one returned when both are missing.
VoidResult SpeechToTextService::availability() const {
    if (auto recognizer = speechRecognizer->availability(); !recognizer) return recognizer;
    return audioEngine->availability();
}

VoidResult SpeechToTextService::startRecording(Callback callback) {
    if (auto recognizer = speechRecognizer->availability(); !recognizer) {
        oxulog::warning("Speech recognition not available");
        return recognizer;
    }
    // One microphone tap at a time: a running recording ends before the next begins.
    if (isRunning()) stopRecording();
    // This also cancels the task that stopRecording just moved to finishing, so a late final
    // result from the previous dictation never reaches the old callback.
    cancelTasks();

    if (auto microphone = audioEngine->availability(); !microphone) {
        oxulog::line("Audio engine start error: " + microphone.error().message);
        return microphone;
    }

    auto& session = AudioSession::shared();
    auto configured = session.setCategory(AudioSession::Category::record, AudioSession::Mode::measurement,
                                          AudioSession::duckOthers);
    if (configured) configured = session.setActive(true, AudioSession::notifyOthersOnDeactivation);
    // A session failure is only logged; the recording still goes ahead.
    if (!configured) oxulog::line("Audio session setup error: " + configured.error().message);

    auto task = std::make_shared<RecognitionTask>();
    task->callback = std::move(callback);
    recognitionTask = task;
    hasRequest = true;
    // The closure holds weak copies only, so it keeps neither the service nor the task alive.
    std::weak_ptr<int> alive = lifetime;
    std::weak_ptr<RecognitionTask> weakTask = task;
    // Results come from the recogniser's thread; everything they touch lives on the main one.
    speechRecognizer->start([this, alive, weakTask](const SpeechRecognitionEvent& event) {
        Schedulers::main()->schedule([this, alive, weakTask, event] {
            if (alive.expired()) return;
            // A task no slot holds any more cannot be locked, and its results are dropped.
            if (auto task = weakTask.lock(); task && !task->cancelled) handle(task, event);
        });
    });

    // The capture callback holds its own reference to the recogniser and never touches the
    // service.
    auto recognizer = speechRecognizer;
    auto started = audioEngine->start([recognizer](std::vector<std::int16_t> samples) {
        recognizer->feed(std::move(samples));
    });
    if (!started) {
        oxulog::line("Audio engine start error: " + started.error().message);
        // Nothing listens: leave no task or record session behind.
        cancelTasks();
        hasRequest = false;
        setAmbientSession();
        return started;
    }
    oxulog::line("Recording started");
    return Unit{};
}

void SpeechToTextService::stopRecording() {
    audioEngine->stop();
    // Only the first stop after a start reaches the recogniser; later calls just stop the
    // microphone and reset the session.
    if (hasRequest) {
        speechRecognizer->stop();
        hasRequest = false;
    }
    // The task is let go without cancelling: its final result still arrives.
    if (recognitionTask) finishingTask = std::move(recognitionTask);
    setAmbientSession();
    oxulog::line("Recording stopped");
}

bool SpeechToTextService::isRunning() const { return audioEngine->isRunning(); }

void SpeechToTextService::handle(const std::shared_ptr<RecognitionTask>& task, const SpeechRecognitionEvent& event) {
    // This is taken before the slots change, because recognitionTask is reset below.
    const bool current = task == recognitionTask;
    switch (event.kind) {
    case SpeechRecognitionEvent::Kind::partial:
        task->callback(event.text, std::nullopt);
        return;
    case SpeechRecognitionEvent::Kind::endOfUtterance:
        // An empty text with no error marks the pause for the owner.
        task->callback("", std::nullopt);
        return;
    case SpeechRecognitionEvent::Kind::final:
        task->callback(event.text, std::nullopt);
        break;
    case SpeechRecognitionEvent::Kind::error:
        break;
    }
    // A final result or an error ends the task, and the recording when it is still running.
    if (task == finishingTask) finishingTask.reset();
    // Clearing hasRequest first means stopRecording below does not stop the recogniser again, and
    // with recognitionTask empty no task is moved to finishing.
    if (current) {
        recognitionTask.reset();
        hasRequest = false;
    }
    stopRecording();
    if (current) {
        // A final result publishes an end with no error, and an error event publishes its error.
        recordingEndedPublisher.accept(SpeechRecordingEnd{
            event.kind == SpeechRecognitionEvent::Kind::error ? std::optional<Error>(event.error) : std::nullopt});
    }
}

void SpeechToTextService::cancelTasks() {
    for (auto* task : {&recognitionTask, &finishingTask}) {
        if (*task) {
            (*task)->cancelled = true;
            task->reset();
        }
    }
    // The recogniser is cancelled even when both slots were empty.
    speechRecognizer->cancel();
}

void SpeechToTextService::setAmbientSession() {
    auto& session = AudioSession::shared();
    auto reset = session.setCategory(AudioSession::Category::ambient, AudioSession::Mode::defaultMode, 0);
    if (reset) reset = session.setActive(true, 0);
    if (!reset) oxulog::line("Error setting audio session: " + reset.error().message);
}
