#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QCoreApplication>
#include <QUrl>

Result<std::unique_ptr<AudioPlayer>> AudioPlayer::fromResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{"Audio", 10, "The audio file " + path.toStdString() + " was not found."};
    const QString suffix = path.section(QLatin1Char('.'), -1);
    return std::make_unique<AudioPlayer>(file.readAll(), suffix);
}

AudioPlayer::AudioPlayer(QByteArray bytes, QString fileTypeHint)
    : bytes(std::move(bytes)), fileTypeHint(std::move(fileTypeHint)), context(std::make_unique<QObject>()) {}

AudioPlayer::~AudioPlayer() {
    stop();
    // The GStreamer pipeline may still be delivering into the player; let the event loop
    // finish with it before it goes. Its decoder goes first, while the player is whole: left to
    // the player's own teardown, Qt 6.4 tells the half-destroyed player of every decoder pad
    // removed and crashes.
    if (player) {
        player->setSourceDevice(nullptr);
        player->setParent(nullptr);
        player->deleteLater();
    }
    if (output) {
        output->setParent(nullptr);
        output->deleteLater();
    }
    if (buffer) {
        buffer->setParent(nullptr);
        buffer->deleteLater();
    }
}

void AudioPlayer::setFinishedHandler(std::function<void()> handler) { finishedHandler = std::move(handler); }

void AudioPlayer::setErrorHandler(std::function<void(const Error&)> handler) { errorHandler = std::move(handler); }

void AudioPlayer::report(std::function<void()> call) {
    // Queued on the application object rather than on one of ours, so that the handler may
    // destroy this player; the token drops the call when it already has been.
    std::weak_ptr<int> alive = lifetime;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, call = std::move(call)] {
            if (!alive.expired()) call();
        },
        Qt::QueuedConnection);
}

void AudioPlayer::fail(const QString& description) {
    if (ended) return;
    ended = true;
    playing = false;
    if (player) player->stop();
    const Error error{"Audio", started ? 12 : 11,
                      description.isEmpty() ? std::string("The audio could not be decoded.") : description.toStdString()};
    report([this, error] {
        if (errorHandler) errorHandler(error);
    });
}

void AudioPlayer::play() {
    if (playing || ended) return;
    if (bytes.isEmpty()) {
        fail(QStringLiteral("The audio data is empty."));
        return;
    }
    // Without an output GStreamer's pipeline fails to connect and can crash while it is torn down.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        fail(QStringLiteral("No audio output device was found."));
        return;
    }
    if (!player) {
        player = new QMediaPlayer(context.get());
        output = new QAudioOutput(context.get());
        buffer = new QBuffer(context.get());
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        player->setAudioOutput(output);
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, context.get(), [this](QMediaPlayer::MediaStatus status) {
            switch (status) {
            case QMediaPlayer::InvalidMedia:
                fail(player ? player->errorString() : QString());
                break;
            case QMediaPlayer::EndOfMedia:
                if (ended || !playing) break;
                ended = true;
                playing = false;
                report([this] {
                    if (finishedHandler) finishedHandler();
                });
                break;
            default:
                break;
            }
        });
        // A status of "loaded" comes before the decoder has looked at the bytes; only audio
        // actually played shows that they decode.
        QObject::connect(player, &QMediaPlayer::positionChanged, context.get(), [this](qint64 position) {
            if (position > 0) started = true;
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, context.get(),
                         [this](QMediaPlayer::Error error, const QString& text) {
                             if (error != QMediaPlayer::NoError) fail(text);
                         });
        player->setSourceDevice(buffer, QUrl(QStringLiteral("clip.") + fileTypeHint));
    }
    playing = true;
    player->play();
}

void AudioPlayer::stop() {
    if (!playing) return;
    playing = false;
    ended = true;
    if (player) player->stop();
}

bool AudioPlayer::isPlaying() const { return playing; }
