/*
 * Records the default audio input through QAudioSource and passes 16-bit mono samples at
 * AudioCapture::sampleRate to a tap. start asks for that format, falls back to the device's
 * preferred format, and builds a PcmConverter for whichever format it uses. Each readyRead of the
 * source's QIODevice is read in full, converted and handed to the tap. source, converter, io and
 * tap are set together in start and cleared together in stop, so isRunning only has to look at
 * source.
 */
#include "MicrophoneCapture.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace {
QAudioFormat speechFormat() {
    QAudioFormat format;
    format.setSampleRate(AudioCapture::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}
}  // namespace

MicrophoneCapture::MicrophoneCapture() = default;

// Stopping here drops the readyRead connection, whose lambda captures this, before the object goes
// away.
MicrophoneCapture::~MicrophoneCapture() { stop(); }

Error MicrophoneCapture::noMicrophoneError() {
    return Error{"Audio", 1, "No microphone was found. Connect one to dictate."};
}

VoidResult MicrophoneCapture::availability() const {
    if (QMediaDevices::audioInputs().isEmpty() || QMediaDevices::defaultAudioInput().isNull())
        return noMicrophoneError();
    return Unit{};
}

VoidResult MicrophoneCapture::start(Tap newTap) {
    // start calls stop first, so a second start replaces a running capture instead of leaking it.
    stop();
    if (auto available = availability(); !available) return available;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();

    QAudioFormat format = speechFormat();
    // The converter resamples and downmixes any valid format, so the device's own format is an
    // acceptable second choice.
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    if (!format.isValid()) return Error{"Audio", 2, "The microphone offers no usable audio format."};

    source = std::make_unique<QAudioSource>(device, format);
    converter = std::make_unique<PcmConverter>(format, sampleRate);
    tap = std::move(newTap);
    io = source->start();
    // On failure all four members are cleared again, so isRunning stays false and a later start
    // begins from nothing.
    if (!io || source->error() != QAudio::NoError) {
        source.reset();
        converter.reset();
        io = nullptr;
        tap = nullptr;
        return Error{"Audio", 3, "The microphone could not be opened."};
    }
    // The connection's context is the source, so resetting source in stop also ends the
    // connection.
    QObject::connect(io, &QIODevice::readyRead, source.get(), [this] {
        if (!io || !tap) return;
        const QByteArray bytes = io->readAll();
        auto samples = converter->convert(bytes);
        // A block shorter than one frame converts to nothing, and then the tap is not called.
        if (!samples.empty()) tap(std::move(samples));
    });
    return Unit{};
}

void MicrophoneCapture::stop() {
    if (!source) return;
    // Disconnect first: a stopped source may still flush a last readyRead.
    if (io) QObject::disconnect(io, nullptr, source.get(), nullptr);
    source->stop();
    source.reset();
    converter.reset();
    io = nullptr;
    tap = nullptr;
}

bool MicrophoneCapture::isRunning() const { return source != nullptr; }

QAudioFormat MicrophoneCapture::deviceFormat() const { return source ? source->format() : QAudioFormat(); }
