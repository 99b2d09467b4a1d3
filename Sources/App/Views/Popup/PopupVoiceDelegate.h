#pragma once

class AudioService;

// The presenter of the voice chooser (the settings tab): it owns the player that plays the
// chosen voice's sample. The chooser holds it weakly, so an implementer must be a QObject.
class PopupVoiceDelegate {
public:
    virtual ~PopupVoiceDelegate() = default;
    virtual AudioService& audioService() = 0;
};
