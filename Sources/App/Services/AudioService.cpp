/*
 * Plays one clip at a time for its owner, either a bundled sample checked by name or MP3 bytes,
 * and reports the clip's end or failure to a weakly held delegate. Each play path first drops the
 * previous player. play then sets up the audio session, wires the finish and error handlers, and
 * starts the new player.
 */
#include "AudioService.h"

#include "Audio/AudioSession.h"
#include "Foundation/Log.h"

#include <QFile>

#include <algorithm>

void AudioService::setAudioPlayer(std::unique_ptr<AudioPlayer> newPlayer) {
    // The old clip is stopped before its player is released.
    if (player) player->stop();
    player = std::move(newPlayer);
}

bool AudioService::isBundledName(std::string_view name) {
    // For example, "voice_1" and "mp3" pass; "../x", "a/b" and "" fail.
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
               || c == '-';
    });
}

void AudioService::playSound(const std::string& name, const std::string& extension) {
    const QString path = QStringLiteral(":/Audio/") + QString::fromStdString(name) + QLatin1Char('.')
                         + QString::fromStdString(extension);
    // The path is used only after both parts pass the name check and the resource exists.
    if (!isBundledName(name) || !isBundledName(extension) || !QFile::exists(path)) {
        oxulog::line("Audio file not found.");
        return;
    }
    // The old clip is dropped before the new one loads, so a failed load leaves silence rather
    // than the previous clip.
    setAudioPlayer(nullptr);
    auto created = AudioPlayer::fromResource(path);
    if (!created) {
        oxulog::line("Error playing audio: " + created.error().message);
        return;
    }
    play(std::move(created).value(), false);
}

void AudioService::playAudioData(const std::optional<QByteArray>& data) {
    if (!data) return;
    setAudioPlayer(nullptr);
    play(std::make_unique<AudioPlayer>(*data, QStringLiteral("mp3")), true);
}

void AudioService::play(std::unique_ptr<AudioPlayer> newPlayer, bool reportLoadErrors) {
    auto& session = AudioSession::shared();
    auto set = session.setCategory(AudioSession::Category::playback, AudioSession::Mode::defaultMode, 0);
    if (set) set = session.setActive(true, 0);
    // Playback goes on without the session: the desktop plays through the default output anyway.
    if (!set) oxulog::line("Audio session error: " + set.error().message);

    AudioPlayer* clip = newPlayer.get();
    // The handlers capture this; they belong to the player, which this service owns and replaces
    // before it goes.
    clip->setFinishedHandler([this] { tellDelegate(std::nullopt); });
    clip->setErrorHandler([this, clip, reportLoadErrors](const Error& error) {
        // Bytes that never opened are a failure to play; a clip that broke off is a decoding error.
        if (clip->hasStarted()) {
            oxulog::line("Audio decoding error: " + (error.message.empty() ? std::string("Unknown error") : error.message));
            tellDelegate(error);
        } else {
            oxulog::line("Error playing audio: " + error.message);
            // Load errors of bundled samples are only logged; for audio bytes, they also reach the
            // delegate.
            if (reportLoadErrors) tellDelegate(error);
        }
    });
    player = std::move(newPlayer);
    player->play();
}

void AudioService::tellDelegate(const std::optional<Error>& error) {
    if (auto target = delegateRef.lock()) target->audioServiceDidFinishPlaying(error);
}
