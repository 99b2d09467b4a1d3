/*
 * Fetches the configuration at launch and on real-time updates, activates it, then decodes each
 * key in a fixed order and publishes it on the manager's relays. Client callbacks go to the main
 * thread through dispatchMain and first test a weak pointer to lifetime, so work still queued for
 * a destroyed manager does nothing. readConfigValues stops at the first key that fails to decode,
 * leaving the relays of later keys at their previous values. Suggested tutors are merged into the
 * stored tutor list instead of being published as delivered.
 */
#include "RemoteConfigManagerImpl.h"

#include "UserDefaultService.h"

#include "Models/ModelText.h"

#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Foundation/LogText.h"
#include "RemoteConfig/RemoteConfig.h"

#include <QString>

#include <algorithm>

std::optional<ModelVersionModel> currentModelVersion;
bool remoteConfigLoaded = false;

namespace {
// Decodes the JSON data of a key; on failure prints "Error: " and the reason and gives none.
template <class T>
std::optional<T> decodeKey(RemoteConfig& config, const char* key) {
    try {
        // The key's raw data is parsed as strict JSON and passed to T::fromJson; any exception
        // from either step becomes the printed, clipped message, and the empty result makes the
        // caller stop its pass.
        return T::fromJson(strictjson::parse(config.configValue(key).dataValue()));
    } catch (const std::exception& e) {
        oxulog::line("Error: " + oxulog::clipped(strictjson::decodeError(std::string(key) + ": " + e.what()).message));
        return std::nullopt;
    }
}

template <class T>
std::optional<std::vector<T>> decodeListKey(RemoteConfig& config, const char* key) {
    try {
        // As decodeKey, but the data must be a JSON array of T, and the key is passed along for
        // the error text.
        return strictjson::list<T>(strictjson::parse(config.configValue(key).dataValue()), key);
    } catch (const std::exception& e) {
        oxulog::line("Error: " + oxulog::clipped(strictjson::decodeError(std::string(key) + ": " + e.what()).message));
        return std::nullopt;
    }
}

// Why the entry does not decode as T (or a list of T), or nothing when it does.
template <class T, bool isList = false>
std::optional<Error> entryError(const RemoteConfigDocument& document, const char* key) {
    const auto it = document.entries.find(key);
    try {
        // A key absent from the document is parsed as empty text, so it is judged like an empty
        // entry instead of being skipped.
        const Json json = strictjson::parse(it == document.entries.end() ? std::string() : it->second);
        // The decoded value is thrown away; only whether decoding throws matters here.
        if constexpr (isList) strictjson::list<T>(json, key);
        else T::fromJson(json);
        return std::nullopt;
    } catch (const std::exception& e) {
        return strictjson::decodeError(std::string(key) + ": " + e.what());
    }
}

// Configuration texts can be megabytes: a printed value is clipped.
void print(const std::string& prefix, const std::string& text) { oxulog::line(prefix + oxulog::clipped(text)); }
}  // namespace

std::optional<Error> RemoteConfigManagerImpl::checkDocument(const RemoteConfigDocument& document) {
    // Every entry is decoded before the loop, and the error returned is the first in this listed
    // order. Plain string, boolean and number keys are not checked.
    const std::optional<Error> errors[] = {
        entryError<APIEndPointModel>(document, "api_endpoint"),
        entryError<APIKeyModel>(document, "api_keys"),
        entryError<ConversationModel, true>(document, "conversations"),
        entryError<LimitConfigModel>(document, "limit_config"),
        entryError<TutorModel, true>(document, "suggested_tutor"),
        entryError<ModelConfigModel>(document, "model_configs"),
        entryError<CreateTutorPromptModel>(document, "create_tutor_prompt"),
        entryError<RatingPopupRCModel>(document, "rating_configs"),
        entryError<AdsConfigModel>(document, "ads_config"),
        entryError<FluxConfigModel>(document, "flux_configs"),
        entryError<FluxMagicPromptModel>(document, "magic_prompt"),
    };
    for (const auto& error : errors) {
        if (error) return error;
    }
    return std::nullopt;
}

RemoteConfigManagerImpl& RemoteConfigManagerImpl::shared() {
    assertMainThread();
    // Built on first use from the shared settings and client; the local static is initialised once
    // and the object is never deleted, so it lives until the process ends.
    static RemoteConfigManagerImpl* instance = new RemoteConfigManagerImpl(UserDefaultService::shared(), RemoteConfig::shared());
    return *instance;
}

RemoteConfigManagerImpl::RemoteConfigManagerImpl(UserDefaultService& userDefault, RemoteConfig& remoteConfig)
    : userDefault(userDefault), remoteConfig(remoteConfig) {
    remoteConfig.setConfigSettings(RemoteConfigSettings{.minimumFetchInterval = 0});
    // A document is used whole or not at all: one whose entries do not all decode never replaces
    // the active configuration.
    remoteConfig.setDocumentCheck(&RemoteConfigManagerImpl::checkDocument);
    startLaunchFetch();
    // On a first launch no listener is registered, so in that run only the launch fetch delivers
    // configuration.
    if (!userDefault.isFirstLaunch()) registerRealtimeListener();
}

RemoteConfigManagerImpl::~RemoteConfigManagerImpl() { listenerRegistration.dispose(); }

void RemoteConfigManagerImpl::startLaunchFetch() {
    // Only a weak copy is captured, so callbacks can test whether the manager still exists without
    // keeping anything alive.
    std::weak_ptr<int> alive = lifetime;
    remoteConfig.fetch(1800, [this, alive](RemoteConfigFetchStatus, std::optional<Error> error) {
        // Tested here on the client's thread and again after dispatchMain, because the manager can
        // be destroyed while the work waits in the queue.
        if (alive.expired()) return;
        if (error) {
            // Offline or a bad document: the client keeps the last active configuration (or the
            // shipped one), so the app still starts from it instead of waiting forever.
            const std::string message = error->message;
            // Only the message text is copied into the queued work, not the client's error object.
            dispatchMain([this, alive, message] {
                if (alive.expired()) return;
                oxulog::line("RC FETCH ERROR: " + oxulog::clipped(message));
                processConfigValues();
            });
            return;
        }
        // Only a successful fetch is activated; the values are read after activation answers, on
        // the main thread.
        remoteConfig.activate([this, alive](bool, std::optional<Error> activateError) {
            if (activateError) return;
            dispatchMain([this, alive] {
                if (alive.expired()) return;
                oxulog::line("RC FETCH");
                processConfigValues();
            });
        });
    });
}

void RemoteConfigManagerImpl::registerRealtimeListener() {
    std::weak_ptr<int> alive = lifetime;
    listenerRegistration = remoteConfig.addOnConfigUpdateListener([this, alive](const RemoteConfigUpdate&, std::optional<Error> error) {
        // Each real-time update activates the latest configuration and runs the same pass as the
        // launch fetch; an update that reports an error is ignored.
        if (error || alive.expired()) return;
        remoteConfig.activate([this, alive](bool, std::optional<Error> activateError) {
            if (activateError) return;
            dispatchMain([this, alive] {
                if (alive.expired()) return;
                oxulog::line("RC REALTIME");
                processConfigValues();
            });
        });
    });
}

void RemoteConfigManagerImpl::processConfigValues() {
    assertMainThread();
    // Subscribers hear of every pass, even one that stopped early, while didGetConfigPublisher
    // changes only after a complete pass.
    const bool complete = readConfigValues();
    configProcessedPublisher.accept(complete);
}

bool RemoteConfigManagerImpl::readConfigValues() {
    RemoteConfig& config = remoteConfig;

    // Each key is published as soon as it decodes, so if a later key fails, earlier relays already
    // hold the new values and later relays keep their old ones.
    auto endpoint = decodeKey<APIEndPointModel>(config, "api_endpoint");
    if (!endpoint) return false;
    apiEndpointPublisher.accept(*endpoint);
    print("RC API CONFIGS 1: ==> ", endpoint->debugDescription());

    auto keys = decodeKey<APIKeyModel>(config, "api_keys");
    if (!keys) return false;
    apiKeyPublisher.accept(*keys);
    // The rendering shows each secret only as "<set, N chars>".
    print("RC API CONFIGS 2: ==> ", keys->debugDescription());

    // Boolean, string and number keys are read without decoding and never stop the pass.
    const bool usingLocalKey = config.configValue("is_using_local_key").boolValue();
    isUsingLocalKeyPublisher.accept(usingLocalKey);
    print("RC API CONFIGS 3: ==> ", (usingLocalKey ? "true" : "false"));

    const std::string speechModel = config.configValue("text2speech_model").stringValue();
    text2speechModelPublisher.accept(speechModel);
    print("RC API CONFIGS 4: ==> ", speechModel);

    auto conversations = decodeListKey<ConversationModel>(config, "conversations");
    if (!conversations) return false;
    conversationPublisher.accept(*conversations);
    print("RC CONFIGS 2: ==> ", modeltext::list(*conversations));

    auto limits = decodeKey<LimitConfigModel>(config, "limit_config");
    if (!limits) return false;
    limitConfigPublisher.accept(*limits);
    print("RC CONFIGS 3: ==> ", limits->debugDescription());

    auto suggested = decodeListKey<TutorModel>(config, "suggested_tutor");
    if (!suggested) return false;
    mergeSuggestedTutors(*suggested);
    // Prints the stored tutor list after the merge, not the delivered list.
    print("RC CONFIGS 4: ==> ", modeltext::list(userDefault.tutorList()));

    const std::string basePrompt = config.configValue("task_base_prompt").stringValue();
    taskBasePromptPublisher.accept(basePrompt);
    print("RC CONFIGS 5: ==> ", basePrompt);

    const std::string firstMessage = config.configValue("task_first_message").stringValue();
    taskFirstMessagePublisher.accept(firstMessage);
    print("RC CONFIGS 6: ==> ", firstMessage);

    auto models = decodeKey<ModelConfigModel>(config, "model_configs");
    if (!models) return false;
    modelConfigPublisher.accept(*models);
    print("RC CONFIGS 7: ==> ", models->debugDescription());
    // Set again by every pass that gets this far, even one that stops later, which replaces the
    // model chooser's pick; an empty versions list clears it.
    currentModelVersion = models->versions.empty() ? std::nullopt : std::optional(models->versions.front());

    auto tutorPrompt = decodeKey<CreateTutorPromptModel>(config, "create_tutor_prompt");
    if (!tutorPrompt) return false;
    createTutorPromptPublisher.accept(*tutorPrompt);
    print("RC CONFIGS 9: ==> ", tutorPrompt->debugDescription());

    const double maximumImageSize = config.configValue("maximum_input_image_size").numberValue();
    maximumInputImageSizePublisher.accept(maximumImageSize);
    print("RC CONFIGS 10: ==> ", QString::number(maximumImageSize).toStdString());

    auto rating = decodeKey<RatingPopupRCModel>(config, "rating_configs");
    if (!rating) return false;
    ratingPublisher.accept(*rating);
    print("RC CONFIG 11: ", rating->debugDescription());

    auto ads = decodeKey<AdsConfigModel>(config, "ads_config");
    if (!ads) return false;
    adsConfigPublisher.accept(*ads);
    print("RC MONETIZATION 1: ", ads->debugDescription());

    const std::string onboarding = config.configValue("onboarding").stringValue();
    obConfigPublisher.accept(onboarding);
    print("RC MONETIZATION 4: ==> ", onboarding);

    auto flux = decodeKey<FluxConfigModel>(config, "flux_configs");
    if (!flux) return false;
    fluxConfigPublisher.accept(*flux);
    print("RC Flux 1: ", flux->debugDescription());

    auto magic = decodeKey<FluxMagicPromptModel>(config, "magic_prompt");
    if (!magic) return false;
    fluxMagicPromptPublisher.accept(*magic);
    print("RC Flux 2: ", magic->debugDescription());

    // Reached only when every decoded key succeeded. remoteConfigLoaded is never reset, so a later
    // pass that fails leaves it true.
    didGetConfigPublisher.accept(true);
    remoteConfigLoaded = true;
    oxulog::line("RC DONE GET ALL VALUE!!!");
    return true;
}

// Example: stored [A (user), S1 (system), S2 (system)] and delivered [S2', S3]. The first loop
// gives [A, S1, S2', S3]; the second drops S1, a system tutor no longer delivered, and saves [A,
// S2', S3]. Stored order is kept, and new tutors follow in delivered order.
void RemoteConfigManagerImpl::mergeSuggestedTutors(const std::vector<TutorModel>& suggested) {
    std::vector<TutorModel> list = userDefault.tutorList();
    for (const TutorModel& tutor : suggested) {
        // A stored tutor whose id is delivered is overwritten, system or not. If one id is
        // delivered twice, the second search finds the copy just appended, so a single entry
        // holding the later copy remains.
        auto stored = std::find_if(list.begin(), list.end(), [&](const TutorModel& t) { return t.id == tutor.id; });
        if (stored != list.end()) {
            *stored = tutor;
        } else {
            list.push_back(tutor);
        }
    }
    std::vector<TutorModel> result;
    for (const TutorModel& tutor : list) {
        const bool delivered =
            std::any_of(suggested.begin(), suggested.end(), [&](const TutorModel& s) { return s.id == tutor.id; });
        // Kept are every delivered tutor and every tutor that is not a system tutor.
        if (delivered || !tutor.isSystem) result.push_back(tutor);
    }
    // Saved before it is published, so a subscriber that reads userDefault sees the same list it
    // was sent.
    userDefault.setTutorList(result);
    allTutorListPublisher.accept(result);
}
