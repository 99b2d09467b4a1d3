/*
 * The calling threads never touch the decoder: start, feed and stop each read the current task
 * number under mutex and post a tagged command, which run() takes off the queue in order on the
 * worker thread. Tasks are numbered upward; start silences every earlier task and cancel silences
 * the current one by raising cancelledUpTo, and both the worker's skip test and deliver compare
 * against it under deliverMutex. The worker owns one Decoder, loads the model on the first Start,
 * passes audio in chunks to process, which turns voice activity into partials and ends of
 * utterance, and uses closeSegment for each segment's transcript. In a build without pocketsphinx
 * every Start reports availability's error and the other commands do nothing.
 */
#include "PocketsphinxRecognizer.h"

#include <QFileInfo>

#ifdef OXU_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#endif

#include <memory>

namespace {
constexpr const char* domain = "SpeechRecognizer";
}

// The decoder and where the current task stands in it. Lives on the worker thread only.
struct PocketsphinxRecognizer::Decoder {
#ifdef OXU_HAVE_POCKETSPHINX
    ps_decoder_t* ps = nullptr;
    cmd_ln_t* config = nullptr;
    // Each is freed only if it was made, since a failed load can leave either one null.
    ~Decoder() {
        if (ps) ps_free(ps);
        if (config) cmd_ln_free_r(config);
    }
#endif
    bool failed = false;
    std::uint64_t task = 0;    // the task whose utterance is open (0: none)
    bool inSegment = false;    // speech heard since the segment began
    std::string lastPartial;
    // Live cepstral mean normalisation starts from the model's guess and only settles during
    // the first segment of speech, which it therefore decodes poorly. That segment's audio is
    // kept and decoded once more as a whole utterance, whose mean is exact.
    bool adapted = false;
    // Grows with every chunk, silence included, until the first re-decode sets adapted; after that
    // nothing more is kept.
    std::vector<std::int16_t> segmentAudio;
};

// Empty when the build names no folder, which availability then reports as the model not being
// installed.
std::string PocketsphinxRecognizer::defaultModelDir() {
#ifdef OXU_POCKETSPHINX_MODEL_DIR
    return OXU_POCKETSPHINX_MODEL_DIR;
#else
    return {};
#endif
}

// worker is declared last, so every member run() uses is built before the thread starts.
PocketsphinxRecognizer::PocketsphinxRecognizer(std::string modelDir)
    : modelDir(std::move(modelDir)), worker([this] { run(); }) {}

// quitting is set under mutex so the worker's wait cannot miss it; commands still queued are
// dropped, and join waits for a handler call in progress.
PocketsphinxRecognizer::~PocketsphinxRecognizer() {
    {
        std::lock_guard lock(mutex);
        quitting = true;
    }
    wake.notify_all();
    worker.join();
}

VoidResult PocketsphinxRecognizer::availability() const {
#ifndef OXU_HAVE_POCKETSPHINX
    return Error{domain, 1, "Speech recognition is not available: this build has no recogniser."};
#else
    const QString dir = QString::fromStdString(modelDir);
    const bool present = !dir.isEmpty() && QFileInfo(dir + QStringLiteral("/en-us")).isDir()
                         && QFileInfo::exists(dir + QStringLiteral("/en-us.lm.bin"))
                         && QFileInfo::exists(dir + QStringLiteral("/cmudict-en-us.dict"));
    if (!present)
        return Error{domain, 2, "Speech recognition is not available: the US English speech model is not installed."};
    return Unit{};
#endif
}

void PocketsphinxRecognizer::post(Command command) {
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(command));
    }
    wake.notify_one();
}

void PocketsphinxRecognizer::start(Handler newHandler) {
    std::uint64_t task;
    {
        std::lock_guard lock(mutex);
        task = ++currentTask;
    }
    {
        // The task before this one gets nothing more.
        std::lock_guard lock(deliverMutex);
        // Example: start while task 2 runs gives task 3 and cancelledUpTo 2, so events of task 2
        // still on their way are dropped in deliver.
        cancelledUpTo = task - 1;
    }
    post({task, Start{std::move(newHandler)}});
}

void PocketsphinxRecognizer::feed(std::vector<std::int16_t> samples) {
    std::uint64_t task;
    {
        std::lock_guard lock(mutex);
        // Samples are tagged now: if start() runs before the worker reaches them, they belong to
        // the replaced task and are skipped.
        task = currentTask;
    }
    post({task, Feed{std::move(samples)}});
}

void PocketsphinxRecognizer::stop() {
    std::uint64_t task;
    {
        std::lock_guard lock(mutex);
        task = currentTask;
    }
    post({task, Stop{}});
}

void PocketsphinxRecognizer::cancel() {
    std::uint64_t task;
    {
        std::lock_guard lock(mutex);
        task = currentTask;
    }
    std::lock_guard lock(deliverMutex);
    // Nothing is posted: once cancelledUpTo is raised, deliver drops the task's events and the
    // worker closes its utterance on the next command. Holding deliverMutex waits out a handler
    // call already running.
    cancelledUpTo = task;
}

void PocketsphinxRecognizer::deliver(std::uint64_t task, const SpeechRecognitionEvent& event) {
    std::lock_guard lock(deliverMutex);
    // handler stays empty until the first Start reaches the worker.
    if (task <= cancelledUpTo || !handler) return;
    handler(event);
}

void PocketsphinxRecognizer::run() {
    Decoder decoder;
    for (;;) {
        Command command;
        {
            std::unique_lock lock(mutex);
            // The predicate covers spurious wakeups and a notify sent before the wait began.
            wake.wait(lock, [this] { return quitting || !queue.empty(); });
            if (quitting) return;
            command = std::move(queue.front());
            queue.pop_front();
        }
        bool cancelled;
        {
            std::lock_guard lock(deliverMutex);
            cancelled = command.task <= cancelledUpTo;
        }
#ifdef OXU_HAVE_POCKETSPHINX
        // A cancelled or replaced task's utterance is closed without a word to anyone.
        if (decoder.task != 0 && (decoder.task != command.task || cancelled)) {
            ps_end_utt(decoder.ps);
            decoder.task = 0;
        }
#endif
        if (cancelled) continue;

        if (auto* start = std::get_if<Start>(&command.action)) {
            {
                std::lock_guard lock(deliverMutex);
                // Swapped under deliverMutex because deliver reads it; earlier tasks are already
                // at or below cancelledUpTo, so only this task's events can reach it.
                handler = std::move(start->handler);
            }
            // Checked on every Start, so a model installed later is found; a load that failed once
            // sets failed and is never tried again.
            if (auto available = availability(); !available) {
                deliver(command.task, SpeechRecognitionEvent::failure(available.error()));
                continue;
            }
#ifdef OXU_HAVE_POCKETSPHINX
            if (!decoder.ps && !decoder.failed) {
                const std::string hmm = modelDir + "/en-us";
                const std::string lm = modelDir + "/en-us.lm.bin";
                const std::string dict = modelDir + "/cmudict-en-us.dict";
                decoder.config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(),
                                             "-dict", dict.c_str(), "-logfn", "/dev/null", nullptr);
                decoder.ps = decoder.config ? ps_init(decoder.config) : nullptr;
                decoder.failed = decoder.ps == nullptr;
            }
            if (decoder.failed || ps_start_utt(decoder.ps) < 0) {
                deliver(command.task, SpeechRecognitionEvent::failure(
                                          Error{domain, 3, "Speech recognition could not load its model."}));
                continue;
            }
            // Only after a successful start does the decoder own the task; Feed and Stop for a
            // task whose Start failed are ignored.
            decoder.task = command.task;
            decoder.inSegment = false;
            decoder.lastPartial.clear();
            decoder.segmentAudio.clear();
#endif
        } else if (auto* feed = std::get_if<Feed>(&command.action)) {
            if (decoder.task != command.task) continue;
            // Example: 3000 samples are decoded as 1024, 1024 and 952, so partials and pauses are
            // checked three times.
            for (std::size_t at = 0; at < feed->samples.size(); at += chunkSamples)
                process(decoder, command.task, feed->samples.data() + at,
                        std::min(chunkSamples, feed->samples.size() - at));
        } else if (std::get_if<Stop>(&command.action)) {
            if (decoder.task != command.task) continue;
#ifdef OXU_HAVE_POCKETSPHINX
            // Cleared before closeSegment ends the utterance, so the next command does not end it
            // again and later commands for this task are ignored.
            decoder.task = 0;
            deliver(command.task, SpeechRecognitionEvent::final(closeSegment(decoder)));
#endif
        }
    }
}

std::string PocketsphinxRecognizer::closeSegment(Decoder& decoder) {
#ifdef OXU_HAVE_POCKETSPHINX
    ps_end_utt(decoder.ps);
    const char* hyp = ps_get_hyp(decoder.ps, nullptr);
    std::string text = hyp ? hyp : "";
    // Only the first segment that held speech uses up the one re-decode, so silence alone does not
    // spend it; the final TRUE decodes the kept audio as a whole utterance, and its transcript
    // wins unless empty. adapted is set even when the restart fails.
    if (!decoder.adapted && decoder.inSegment && !decoder.segmentAudio.empty()) {
        decoder.adapted = true;
        if (ps_start_utt(decoder.ps) >= 0) {
            ps_process_raw(decoder.ps, decoder.segmentAudio.data(), decoder.segmentAudio.size(), FALSE, TRUE);
            ps_end_utt(decoder.ps);
            const char* whole = ps_get_hyp(decoder.ps, nullptr);
            if (whole && *whole) text = whole;
        }
    }
    // Cleared in every case; since process only appends while adapted is false, no audio is kept
    // after the first re-decode.
    decoder.segmentAudio.clear();
    return text;
#else
    (void)decoder;
    return {};
#endif
}

void PocketsphinxRecognizer::process(Decoder& decoder, std::uint64_t task, const std::int16_t* samples,
                                     std::size_t count) {
#ifdef OXU_HAVE_POCKETSPHINX
    if (!decoder.adapted) decoder.segmentAudio.insert(decoder.segmentAudio.end(), samples, samples + count);
    // A decode error ends the task: the utterance is closed and task cleared, so its later Feed
    // and Stop are ignored.
    if (ps_process_raw(decoder.ps, samples, count, FALSE, FALSE) < 0) {
        ps_end_utt(decoder.ps);
        decoder.task = 0;
        deliver(task, SpeechRecognitionEvent::failure(Error{domain, 4, "Speech recognition failed to decode the audio."}));
        return;
    }
    const bool inSpeech = ps_get_in_speech(decoder.ps) != 0;
    if (inSpeech) decoder.inSegment = true;
    // Silence before any speech sends nothing.
    if (!decoder.inSegment) return;

    if (inSpeech) {
        const char* hyp = ps_get_hyp(decoder.ps, nullptr);
        std::string text = hyp ? hyp : "";
        // An empty hypothesis or one equal to the last is not sent again.
        if (!text.empty() && text != decoder.lastPartial) {
            decoder.lastPartial = text;
            deliver(task, SpeechRecognitionEvent::partial(std::move(text)));
        }
        return;
    }
    // Speech was heard and has stopped: the segment is closed. Its whole-utterance decode is
    // better than the last partial, so it goes out as one more partial before the pause.
    std::string text = closeSegment(decoder);
    if (!text.empty() && text != decoder.lastPartial) deliver(task, SpeechRecognitionEvent::partial(std::move(text)));
    deliver(task, SpeechRecognitionEvent::endOfUtterance());
    decoder.inSegment = false;
    decoder.lastPartial.clear();
    decoder.segmentAudio.clear();
    // A new utterance opens at once so the rest of this feed keeps decoding; if it cannot open,
    // the task fails.
    if (ps_start_utt(decoder.ps) < 0) {
        decoder.task = 0;
        deliver(task, SpeechRecognitionEvent::failure(Error{domain, 4, "Speech recognition failed to decode the audio."}));
    }
#else
    (void)decoder;
    (void)task;
    (void)samples;
    (void)count;
#endif
}
