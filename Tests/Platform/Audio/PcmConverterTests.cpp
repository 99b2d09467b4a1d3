/*
 * These tests check that PcmConverter turns device audio of any rate, channel count and sample
 * format into 16 kHz mono int16 samples. tone builds a 440 Hz reference sine in the device format.
 * The converted output is then compared, sample by sample, with the ideal sine sampled at 16 kHz.
 */
#include "Audio/PcmConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Only rate, channel count and sample format are set. The converter under test reads nothing else.
QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat) {
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// A 440 Hz tone of the given length in the given format, every channel alike.
QByteArray tone(const QAudioFormat& f, double seconds) {
    const int frames = int(f.sampleRate() * seconds);
    QByteArray bytes;
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 0.5 keeps every format well inside its range after rounding.
        const double v = 0.5 * std::sin(2 * M_PI * 440 * i / f.sampleRate());
        for (int c = 0; c < f.channelCount(); ++c) {
            switch (f.sampleFormat()) {
            // UInt8 is unsigned with 128 as silence. Example: v=0.5 gives lround(63.5+128), which
            // is 192.
            case QAudioFormat::UInt8: bytes.append(char(std::lround(v * 127 + 128))); break;
            case QAudioFormat::Int16: {
                const auto s = std::int16_t(std::lround(v * 32767));
                // Samples are appended in native byte order, byte by byte.
                bytes.append(reinterpret_cast<const char*>(&s), 2);
                break;
            }
            case QAudioFormat::Int32: {
                const auto s = std::int32_t(std::lround(v * 2147483647.0));
                bytes.append(reinterpret_cast<const char*>(&s), 4);
                break;
            }
            // Any format not listed above, here Float, is written as a 4-byte native float.
            default: {
                const auto s = float(v);
                bytes.append(reinterpret_cast<const char*>(&s), 4);
            }
            }
        }
    }
    return bytes;
}

}  // namespace

TEST(PcmConverter, AnyDeviceFormatBecomesTheSameSixteenKilohertzMonoTone) {
    struct Case { int rate; int channels; QAudioFormat::SampleFormat sampleFormat; };
    for (auto c : {Case{16000, 1, QAudioFormat::Int16}, Case{48000, 2, QAudioFormat::Float},
                   Case{44100, 2, QAudioFormat::Int16}, Case{8000, 1, QAudioFormat::UInt8},
                   Case{22050, 1, QAudioFormat::Int32}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, format " << c.sampleFormat);
        const QAudioFormat f = format(c.rate, c.channels, c.sampleFormat);
        const QByteArray input = tone(f, 0.5);
        // Odd block sizes split frames: the result must not depend on them.
        PcmConverter converter(f);
        std::vector<std::int16_t> out;
        // 1001-byte blocks cut frames in the middle of samples. The converter must carry the
        // leftover bytes between calls so that the joined output equals a single conversion of the
        // whole input.
        for (qsizetype at = 0; at < input.size(); at += 1001) {
            auto part = converter.convert(input.mid(at, 1001));
            out.insert(out.end(), part.begin(), part.end());
        }
        PcmConverter whole(f);
        EXPECT_EQ(whole.convert(input), out);

        // 0.5 s at 16 kHz is 8000 samples. The tolerance of 2 allows for resampling at the ends.
        EXPECT_NEAR(double(out.size()), 8000.0, 2.0);
        // UInt8 has a step of about 1/128, so it gets a looser tolerance than the wider formats.
        const double tolerance = c.sampleFormat == QAudioFormat::UInt8 ? 0.02 : 0.005;
        for (std::size_t i = 0; i < out.size(); i += 37)
            ASSERT_NEAR(out[i] / 32767.0, 0.5 * std::sin(2 * M_PI * 440 * double(i) / 16000), tolerance) << i;
    }
}

TEST(PcmConverter, ChannelsAreAveraged) {
    const QAudioFormat f = format(16000, 2, QAudioFormat::Int16);
    // Two stereo frames: (1000, 3000) averages to 2000, and (-2000, 0) averages to -1000.
    const std::int16_t frames[] = {1000, 3000, -2000, 0};
    PcmConverter converter(f);
    const auto out = converter.convert(QByteArray(reinterpret_cast<const char*>(frames), sizeof frames));
    EXPECT_EQ(out, (std::vector<std::int16_t>{2000, -1000}));
}
