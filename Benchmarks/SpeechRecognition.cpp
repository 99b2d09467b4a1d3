// Offline dictation speed: the real-time factor (decoder CPU time over audio length; the target
// is below 0.5 on one core), the delay from the end of the audio to the final text, and how
// much silence it takes before a pause closes a segment.
#include "Speech/PocketsphinxRecognizer.h"

#include "AudioFixtures.h"
#include "BenchSupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using Kind = SpeechRecognitionEvent::Kind;
using SteadyClock = std::chrono::steady_clock;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false;
    bool ended = false;
    SteadyClock::time_point endedAt;

    SpeechRecognizer::Handler handler() {
        return [this](const SpeechRecognitionEvent& e) {
            std::lock_guard lock(mutex);
            if (e.kind == Kind::endOfUtterance) paused = true;
            if (e.kind == Kind::final || e.kind == Kind::error) {
                ended = true;
                endedAt = SteadyClock::now();
            }
            changed.notify_all();
        };
    }
    void waitForEnd() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return ended; });
    }
    bool hasPaused() {
        std::lock_guard lock(mutex);
        return paused;
    }
};

const std::vector<std::int16_t>* speechSamples() {
    static const auto samples = audiofixtures::speech(
        QStringLiteral("please open the door and turn on the light, then tell me about the weather today"), 0.3, 0.0);
    return samples ? &*samples : nullptr;
}

// Loads the model and decodes the decoder's first segment, both one-off costs of a recogniser.
void warmUp(PocketsphinxRecognizer& recognizer, const std::vector<std::int16_t>& speech) {
    Waiter waiter;
    recognizer.start(waiter.handler());
    recognizer.feed(speech);
    recognizer.stop();
    waiter.waitForEnd();
}

// Whether the sentence and the recogniser are there (else the benchmark is skipped); warms the
// recogniser up when they are.
bool prepare(benchmark::State& state, PocketsphinxRecognizer& recognizer, const std::vector<std::int16_t>* speech) {
    if (!speech || !recognizer.availability()) {
        state.SkipWithError("espeak-ng, sox or the speech model is missing");
        return false;
    }
    warmUp(recognizer, *speech);
    return true;
}

void BM_DictateSentence(benchmark::State& state) {
    const auto* speech = speechSamples();
    PocketsphinxRecognizer recognizer;
    if (!prepare(state, recognizer, speech)) return;
    const double audioSeconds = double(speech->size()) / 16000;
    double cpu = 0, finalDelay = 0;
    for (auto _ : state) {
        Waiter waiter;
        const double cpuBefore = processCpuSeconds();
        recognizer.start(waiter.handler());
        recognizer.feed(*speech);
        const auto audioEnded = SteadyClock::now();
        recognizer.stop();
        waiter.waitForEnd();
        cpu += processCpuSeconds() - cpuBefore;
        // Everything was fed at once, so this is decoding plus the final pass, an upper bound
        // on the wait after the last word when audio arrives in real time.
        finalDelay += std::chrono::duration<double>(waiter.endedAt - audioEnded).count();
    }
    const auto n = double(state.iterations());
    state.counters["real_time_factor"] = cpu / n / audioSeconds;
    state.counters["audio_s"] = audioSeconds;
    state.counters["stop_to_final_ms_all_at_once"] = finalDelay / n * 1000;
}

constexpr std::size_t block = 1024;
// Twice real time in microphone-sized blocks: the decoder (real-time factor below 0.5) keeps
// up, so nothing waits in its queue when the audio ends.
void feedPaced(PocketsphinxRecognizer& recognizer, const std::vector<std::int16_t>& samples) {
    const auto blockTime = std::chrono::microseconds(block * 1000000 / 16000 / 2);
    for (std::size_t at = 0; at < samples.size(); at += block) {
        recognizer.feed({samples.begin() + at, samples.begin() + std::min(samples.size(), at + block)});
        std::this_thread::sleep_for(blockTime);
    }
}

// The delay a speaker sees from tapping stop after the last word to the final text, and the
// silence it takes before a pause closes a segment (the pause detection's latency in audio time).
void BM_FinalTextAfterSpeech(benchmark::State& state) {
    const auto* speech = speechSamples();
    PocketsphinxRecognizer recognizer;
    if (!prepare(state, recognizer, speech)) return;
    double finalDelay = 0, pauseAfter = 0;
    for (auto _ : state) {
        Waiter waiter;
        recognizer.start(waiter.handler());
        feedPaced(recognizer, *speech);
        const auto stopped = SteadyClock::now();
        recognizer.stop();
        waiter.waitForEnd();
        finalDelay += std::chrono::duration<double>(waiter.endedAt - stopped).count();

        Waiter pause;
        recognizer.start(pause.handler());
        feedPaced(recognizer, *speech);
        std::size_t silence = 0;
        const std::vector<std::int16_t> quiet(block, 0);
        while (!pause.hasPaused() && silence < 5 * 16000) {
            feedPaced(recognizer, quiet);
            silence += block;
        }
        recognizer.stop();
        pause.waitForEnd();
        pauseAfter += double(silence) / 16000;
    }
    const auto n = double(state.iterations());
    state.counters["stop_to_final_ms"] = finalDelay / n * 1000;
    state.counters["silence_to_pause_ms"] = pauseAfter / n * 1000;
}

}  // namespace

BENCHMARK(BM_DictateSentence)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FinalTextAfterSpeech)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) { return benchsupport::runBenchmarks<QCoreApplication>(argc, argv); }
