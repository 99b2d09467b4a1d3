/*
 * An abstract, read-only view of the remote configuration, with one getter per setting that
 * returns a copy of its current value. RemoteConfigManagerImpl answers each getter from the
 * matching relay, so callers see what the last configuration pass published, or the relay's
 * default until one has run.
 */
#pragma once

#include "Models/APIEndPointModel.h"
#include "Models/APIKeyModel.h"
#include "Models/AdsConfigModel.h"
#include "Models/CreateTutorPromptModel.h"
#include "Models/FluxConfigModel.h"
#include "Models/FluxMagicPromptModel.h"
#include "Models/RatingPopupRCModel.h"

#include <string>

// What services read of the configuration: the current value of each relay.
class RemoteConfigManager {
public:
    virtual ~RemoteConfigManager() = default;

    virtual APIEndPointModel apiEndpoint() const = 0;
    virtual APIKeyModel apiKey() const = 0;
    virtual bool isUsingLocalKey() const = 0;
    virtual std::string text2speechModel() const = 0;
    virtual CreateTutorPromptModel createTutorPrompt() const = 0;
    virtual RatingPopupRCModel rating() const = 0;
    virtual AdsConfigModel adsConfig() const = 0;
    virtual FluxConfigModel fluxConfig() const = 0;
    virtual FluxMagicPromptModel fluxMagicPrompt() const = 0;
};
