#pragma once

#include "SpeechRecognizer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

// The offline recogniser: pocketsphinx with the US English model, decoding on a worker thread
// of its own. The model loads on the first task. Pauses are found by the decoder's voice
// activity detection; each one closes a segment. The handler runs on the worker thread and
// must not call back into the recogniser.
class PocketsphinxRecognizer : public SpeechRecognizer {
public:
    // The folder holding en-us/, en-us.lm.bin and cmudict-en-us.dict.
    static std::string defaultModelDir();

    explicit PocketsphinxRecognizer(std::string modelDir = defaultModelDir());
    ~PocketsphinxRecognizer() override;

    VoidResult availability() const override;
    void start(Handler handler) override;
    void feed(std::vector<std::int16_t> samples) override;
    void stop() override;
    void cancel() override;

    // Samples decoded per step, which is also how often partial results and pauses are checked.
    static constexpr std::size_t chunkSamples = 1024;

private:
    struct Start { Handler handler; };
    struct Feed { std::vector<std::int16_t> samples; };
    struct Stop {};
    struct Command {
        std::uint64_t task;
        std::variant<Start, Feed, Stop> action;
    };
    struct Decoder;

    void post(Command command);
    void run();
    void deliver(std::uint64_t task, const SpeechRecognitionEvent& event);
    // Ends the decoder's utterance and returns its transcript.
    static std::string closeSegment(Decoder& decoder);
    void process(Decoder& decoder, std::uint64_t task, const std::int16_t* samples, std::size_t count);

    std::string modelDir;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Command> queue;
    std::uint64_t currentTask = 0;    // the task commands are posted for
    bool quitting = false;

    std::mutex deliverMutex;          // held while a handler runs, so cancel() waits for it
    std::uint64_t cancelledUpTo = 0;  // tasks at or below this get no more events
    Handler handler;                  // of the task the worker decodes (worker and deliverMutex)

    std::thread worker;
};
