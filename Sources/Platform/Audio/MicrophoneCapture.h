#pragma once

#include "AudioCapture.h"
#include "PcmConverter.h"

#include <QAudioDevice>

#include <memory>

class QAudioSource;
class QIODevice;

// The default microphone through QAudioSource. It asks for 16 kHz mono s16 and, where the
// device cannot give that, records in the device's preferred format and converts.
class MicrophoneCapture : public AudioCapture {
public:
    MicrophoneCapture();
    ~MicrophoneCapture() override;

    VoidResult availability() const override;
    VoidResult start(Tap tap) override;
    void stop() override;
    bool isRunning() const override;

    // The format the device records in while running (for tests and diagnostics).
    QAudioFormat deviceFormat() const;

    static Error noMicrophoneError();

private:
    std::unique_ptr<QAudioSource> source;
    std::unique_ptr<PcmConverter> converter;
    QIODevice* io = nullptr;
    Tap tap;
};
