/*
 * Converts raw PCM blocks into mono int16 samples at the target rate. Each block is joined to the
 * partial frame left from the last one. Its frames are averaged across channels into floats, and
 * output samples are interpolated at positions spaced by step. The last mono frame and the
 * leftover position carry into the next call, so frame boundaries and interpolation hold across
 * blocks.
 */
#include "PcmConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// step is input frames per output sample: 48000 to 16000 gives 3.0, so every third input frame is
// used. A device rate of 0 gives 1.0.
PcmConverter::PcmConverter(QAudioFormat from, int targetRate)
    : from(from), targetRate(targetRate),
      step(from.sampleRate() > 0 ? double(from.sampleRate()) / targetRate : 1.0) {}

// Maps one channel of a frame to a float near [-1, 1]. Formats not listed give 0, which is
// silence.
float PcmConverter::sampleAt(const char* frame, int channel) const {
    const char* p = frame + channel * from.bytesPerSample();
    switch (from.sampleFormat()) {
    case QAudioFormat::UInt8:
        return (static_cast<unsigned char>(*p) - 128) / 128.0f;
    case QAudioFormat::Int16: {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v / 32768.0f;
    }
    case QAudioFormat::Int32: {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return float(v / 2147483648.0);
    }
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

std::vector<std::int16_t> PcmConverter::convert(const QByteArray& bytes) {
    std::vector<std::int16_t> out;
    const int frameBytes = from.bytesPerFrame();
    const int channels = from.channelCount();
    // With an unusable format, nothing is returned and nothing is kept in pending.
    if (frameBytes <= 0 || channels <= 0 || from.sampleRate() <= 0) return out;

    QByteArray data = pending + bytes;
    const qsizetype frames = data.size() / frameBytes;
    // The tail that does not make a whole frame waits for the next block. For example, stereo
    // Int16 has 4-byte frames, so 10 bytes give 2 frames and 2 bytes are kept.
    pending = data.mid(frames * frameBytes);

    std::vector<float> mono;
    mono.reserve(std::size_t(frames) + 1);
    // mono[0] is the previous block's last frame, and position counts from it. This lets a sample
    // fall between two blocks.
    if (havePrevious) mono.push_back(previous);
    for (qsizetype i = 0; i < frames; ++i) {
        const char* frame = data.constData() + i * frameBytes;
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += sampleAt(frame, c);
        mono.push_back(sum / channels);
    }
    if (mono.empty()) return out;

    // Output sample k lies at `position + k * step` in `mono`; it needs mono[i] and mono[i + 1].
    const auto last = double(mono.size() - 1);
    // Worked case: step 1.5 and a first block of 2 frames give mono [f0, f1]. Position 0 yields
    // f0, then position 1.5 is past last (1), so the loop ends. Position becomes 0.5, and the next
    // block's mono [f1, f2] yields the value halfway between f1 and f2.
    out.reserve(std::size_t((last - position) / step) + 2);
    while (position <= last) {
        const auto i = std::size_t(position);
        const double frac = position - double(i);
        const float a = mono[i];
        const float b = i + 1 < mono.size() ? mono[i + 1] : a;
        if (frac > 0 && i + 1 >= mono.size()) break;  // wait for the next frame
        const float v = float(a + (b - a) * frac);
        // The value is clamped before scaling, so 1.0 gives 32767 and louder input cannot wrap
        // around.
        out.push_back(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
        position += step;
    }
    // Keep the last frame for the next block and move the position to be relative to it.
    previous = mono.back();
    havePrevious = true;
    position -= last;
    return out;
}
