#pragma once

// ---------------------------------------------------------------------------------------------
// SEAM. Stand-ins for three pieces other branches bring, in the shape the screens use them:
//   seam::ModelManager   -> ModelManagerImpl (its showTabbarPopupPublisher, hasChatHomePublisher,
//                           voiceConfigPublisher and setVoiceConfig)
//   seam::ErrorModel     -> ErrorModel; seam::lastAPIError -> lastAPIError
// When those land, point the uses at the real ones and delete this file.
// ---------------------------------------------------------------------------------------------

#include "Models/VoiceConfigModel.h"
#include "Reactive/BehaviorRelay.h"
#include "Services/UserDefaultService.h"

#include <optional>
#include <string>

namespace seam {

class ModelManager {
public:
    static ModelManager& shared() {
        static ModelManager manager;
        return manager;
    }

    rx::BehaviorRelay<bool> showTabbarPopupPublisher{false};
    rx::BehaviorRelay<bool> hasChatHomePublisher{false};
    rx::BehaviorRelay<VoiceConfigModel> voiceConfigPublisher{UserDefaultService::shared().voiceConfig()};

    void setVoiceConfig(const VoiceConfigModel& config) {
        UserDefaultService::shared().setVoiceConfig(config);
        voiceConfigPublisher.accept(config);
    }

private:
    ModelManager() = default;
};

struct ErrorModel {
    std::string message;
    std::string statusCode;
};

inline std::optional<ErrorModel> lastAPIError;

}  // namespace seam
