#pragma once

#include "RemoteConfigManager.h"

#include "Models/ConversationModel.h"
#include "Models/LimitConfigModel.h"
#include "Models/ModelConfigModel.h"
#include "Models/TutorModel.h"

#include "Reactive/BehaviorRelay.h"

#include <optional>
#include <string>
#include <vector>

class RemoteConfig;
struct RemoteConfigDocument;
class UserDefaultService;

// The AI model version in use; set to the first configured version on every configuration load
// and replaced by the model chooser. Main thread only.
extern std::optional<ModelVersionModel> currentModelVersion;
// True once a configuration load has processed every key; never false again. Main thread only.
extern bool remoteConfigLoaded;

// Reads the configuration once per launch and on every real-time update, decodes each key into
// its record, publishes it on its relay and then signals that configuration has arrived. All
// processing runs on the main thread, whatever thread the client answers on.
class RemoteConfigManagerImpl : public RemoteConfigManager {
public:
    static RemoteConfigManagerImpl& shared();

    // Creating a manager starts the launch fetch; the real-time listener is registered only when
    // "isFirstLaunch" is already false.
    RemoteConfigManagerImpl(UserDefaultService& userDefault, RemoteConfig& remoteConfig);
    ~RemoteConfigManagerImpl() override;

    UserDefaultService& userDefault;
    RemoteConfig& remoteConfig;
    rx::BehaviorRelay<APIEndPointModel> apiEndpointPublisher{APIEndPointModel{}};
    rx::BehaviorRelay<APIKeyModel> apiKeyPublisher{APIKeyModel{}};
    rx::BehaviorRelay<bool> isUsingLocalKeyPublisher{false};
    rx::BehaviorRelay<std::string> text2speechModelPublisher{std::string()};
    rx::BehaviorRelay<RatingPopupRCModel> ratingPublisher{RatingPopupRCModel{}};
    rx::BehaviorRelay<std::vector<ConversationModel>> conversationPublisher{std::vector<ConversationModel>{}};
    rx::BehaviorRelay<LimitConfigModel> limitConfigPublisher{LimitConfigModel{}};
    rx::BehaviorRelay<std::vector<TutorModel>> allTutorListPublisher{std::vector<TutorModel>{}};
    rx::BehaviorRelay<std::string> taskBasePromptPublisher{std::string()};
    rx::BehaviorRelay<std::string> taskFirstMessagePublisher{std::string()};
    rx::BehaviorRelay<ModelConfigModel> modelConfigPublisher{ModelConfigModel{}};
    rx::BehaviorRelay<CreateTutorPromptModel> createTutorPromptPublisher{CreateTutorPromptModel{}};
    rx::BehaviorRelay<double> maximumInputImageSizePublisher{0.0};
    rx::BehaviorRelay<AdsConfigModel> adsConfigPublisher{AdsConfigModel{}};
    rx::BehaviorRelay<std::string> obConfigPublisher{std::string()};
    rx::BehaviorRelay<FluxConfigModel> fluxConfigPublisher{FluxConfigModel{}};
    rx::BehaviorRelay<FluxMagicPromptModel> fluxMagicPromptPublisher{FluxMagicPromptModel{}};
    rx::BehaviorRelay<bool> didGetConfigPublisher{false};
    // Told after each pass over the values (launch fetch or real-time update): true when every
    // key was read, false when a key that does not decode stopped the pass.
    rx::PublishRelay<bool> configProcessedPublisher;

    APIEndPointModel apiEndpoint() const override { return apiEndpointPublisher.value(); }
    APIKeyModel apiKey() const override { return apiKeyPublisher.value(); }
    bool isUsingLocalKey() const override { return isUsingLocalKeyPublisher.value(); }
    std::string text2speechModel() const override { return text2speechModelPublisher.value(); }
    CreateTutorPromptModel createTutorPrompt() const override { return createTutorPromptPublisher.value(); }
    RatingPopupRCModel rating() const override { return ratingPublisher.value(); }
    AdsConfigModel adsConfig() const override { return adsConfigPublisher.value(); }
    FluxConfigModel fluxConfig() const override { return fluxConfigPublisher.value(); }
    FluxMagicPromptModel fluxMagicPrompt() const override { return fluxMagicPromptPublisher.value(); }

    // Reads every key in its fixed order and publishes it; the first key that fails to decode
    // ends the run. Main thread.
    void processConfigValues();
    // Replaces stored tutors by delivered ones in place, appends new ones, drops withdrawn system
    // tutors; saves the list and publishes it.
    void mergeSuggestedTutors(const std::vector<TutorModel>& suggested);
    // Why a configuration document cannot be used (a key that does not decode), or nothing.
    static std::optional<Error> checkDocument(const RemoteConfigDocument& document);

private:
    void startLaunchFetch();
    void registerRealtimeListener();
    // processConfigValues' pass; whether every key was read.
    bool readConfigValues();

    // Callbacks still queued when a manager goes away (tests make several) find it gone.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    rx::Disposable listenerRegistration;
};
