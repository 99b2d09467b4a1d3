#pragma once

#include "AudioServiceDelegate.h"

#include "Audio/AudioPlayer.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One owner's player: spoken replies from MP3 bytes and the bundled voice and model samples
// (Resources/Audio). A new clip always stops this service's previous one; clips of different
// services may overlap. Main thread only.
class AudioService {
public:
    AudioService() = default;
    virtual ~AudioService() = default;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    std::weak_ptr<AudioServiceDelegate> delegate() const { return delegateRef; }
    void setDelegate(std::weak_ptr<AudioServiceDelegate> newDelegate) { delegateRef = std::move(newDelegate); }
    // The running clip, if any. Owners stop it by setting nothing.
    AudioPlayer* audioPlayer() const { return player.get(); }
    void setAudioPlayer(std::unique_ptr<AudioPlayer> newPlayer);

    // Plays the bundled sample ":/Audio/<name>.<extension>". Names come from the
    // configuration: only plain file names ([A-Za-z0-9._-], no "..") are looked up.
    virtual void playSound(const std::string& name, const std::string& extension);
    // Plays audio bytes (MP3). Nothing happens with no data.
    virtual void playAudioData(const std::optional<QByteArray>& data);

    static bool isBundledName(std::string_view name);

private:
    void play(std::unique_ptr<AudioPlayer> newPlayer, bool reportLoadErrors);
    void tellDelegate(const std::optional<Error>& error);

    std::weak_ptr<AudioServiceDelegate> delegateRef;
    std::unique_ptr<AudioPlayer> player;
};
