#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <cstdint>
#include <vector>

// Turns a stream of PCM bytes in any QAudioFormat into 16 kHz mono signed 16-bit samples:
// channels are averaged, the rate is changed by linear interpolation. Blocks may split frames
// and the interpolation carries over between blocks, so a stream converts the same whatever
// its block sizes.
class PcmConverter {
public:
    explicit PcmConverter(QAudioFormat from, int targetRate = 16000);

    std::vector<std::int16_t> convert(const QByteArray& bytes);

private:
    float sampleAt(const char* frame, int channel) const;

    QAudioFormat from;
    int targetRate;
    double step;           // input frames per output sample
    double position = 0;   // of the next output sample, relative to `previous`
    float previous = 0;    // the last input frame of the previous block (mono)
    bool havePrevious = false;
    QByteArray pending;    // a partial frame left from the previous block
};
