#pragma once

#include "Foundation/Result.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;
class QObject;

// One clip: compressed audio bytes (MP3 and whatever else GStreamer decodes) played once
// through QMediaPlayer and QAudioOutput. A clip that cannot be decoded, or that has no audio
// output to play on, ends in an error; it never crashes. Handlers run on the main thread, after the player's own signal has returned,
// so a handler may destroy the player. Stopping or destroying a clip calls no handler.
class AudioPlayer {
public:
    // The bytes of a Qt resource (":/...") or file; an error when there is none.
    static Result<std::unique_ptr<AudioPlayer>> fromResource(const QString& path);

    // fileTypeHint is the extension that tells the decoder what to expect ("mp3").
    explicit AudioPlayer(QByteArray bytes, QString fileTypeHint = QStringLiteral("mp3"));
    ~AudioPlayer();

    void setFinishedHandler(std::function<void()> handler);
    void setErrorHandler(std::function<void(const Error&)> handler);

    void play();
    void stop();
    bool isPlaying() const;
    // Whether some of the clip had played (a failure before that means the bytes never decoded).
    bool hasStarted() const { return started; }

private:
    void report(std::function<void()> call);
    void fail(const QString& description);

    QByteArray bytes;
    QString fileTypeHint;
    std::unique_ptr<QObject> context;  // owns the Qt objects; queued reports die with it
    QPointer<QMediaPlayer> player;
    QPointer<QAudioOutput> output;
    QPointer<QBuffer> buffer;
    std::function<void()> finishedHandler;
    std::function<void(const Error&)> errorHandler;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    bool playing = false;
    bool ended = false;
    bool started = false;
};
