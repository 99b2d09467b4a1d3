#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Audio made at test time with espeak-ng, sox and lame, written under the test's OXU_HOME.
// Each returns nothing when a tool is missing, so the caller can skip.
namespace audiofixtures {

bool haveTools();  // espeak-ng, sox and lame

// US English speech as 16 kHz mono s16 samples, with the given seconds of silence before and after.
std::optional<std::vector<std::int16_t>> speech(const QString& sentence, double leadSilence = 0.3,
                                                double trailSilence = 0.0);
// The same written as a WAV file; returns its path.
std::optional<QString> speechWav(const QString& sentence, double trailSilence = 0.0);
// Speech encoded as MP3 (mono, 24 kbps).
std::optional<QByteArray> speechMp3(const QString& sentence);

// Held by a test while it plays into or records from the shared sound server: the virtual
// microphone hears everything played into the null sink, so such tests take turns, also
// across the test processes ctest runs side by side. A no-op without PULSE_SERVER.
class SoundServerLock {
public:
    SoundServerLock();
    ~SoundServerLock();
    SoundServerLock(const SoundServerLock&) = delete;
    SoundServerLock& operator=(const SoundServerLock&) = delete;

private:
    int fd = -1;
};

// Silence as 16 kHz mono s16 samples.
std::vector<std::int16_t> silence(double seconds);

}  // namespace audiofixtures
