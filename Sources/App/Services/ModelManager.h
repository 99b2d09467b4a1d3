#pragma once

#include "Models/VoiceConfigModel.h"
#include "Reactive/Rx.h"

// What the voice users need of the data manager.
class ModelManager {
public:
    virtual ~ModelManager() = default;
    virtual rx::Observable<VoiceConfigModel> voiceConfigObservable() const = 0;
    virtual VoiceConfigModel voiceConfig() const = 0;
    virtual void setVoiceConfig(const VoiceConfigModel& config) = 0;
};
