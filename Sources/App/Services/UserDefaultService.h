#pragma once

#include "Models/AdsModel.h"
#include "Models/AuthenConfigModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/TutorModel.h"
#include "Models/UsageHistoryTaskModel.h"
#include "Models/VoiceConfigModel.h"

#include "Foundation/StrictJson.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// How a stored value type becomes JSON and back: Booleans and texts as bare JSON values,
// records through their own coding, lists as arrays. decode throws on any mismatch.
template <class T>
struct SettingCoding {
    static Json encode(const T& value) { return value.toJson(); }
    static T decode(const Json& json) { return T::fromJson(json); }
};

template <>
struct SettingCoding<bool> {
    static Json encode(bool value) { return value; }
    static bool decode(const Json& json) { return strictjson::asBoolean(json, "value"); }
};

template <>
struct SettingCoding<std::string> {
    static Json encode(const std::string& value) { return value; }
    static std::string decode(const Json& json) { return strictjson::asString(json, "value"); }
};

template <>
struct SettingCoding<std::int64_t> {
    static Json encode(std::int64_t value) { return value; }
    static std::int64_t decode(const Json& json) { return strictjson::asInt64(json, "value"); }
};

template <class E>
struct SettingCoding<std::vector<E>> {
    static Json encode(const std::vector<E>& value) { return strictjson::toJsonArray(value); }
    static std::vector<E> decode(const Json& json) { return strictjson::list<E>(json, "value"); }
};

// The one settings store of the app. Every setting is a JSON text under its key in the settings
// file; a read decodes it afresh (a missing or unreadable value reads as the default and stays
// stored until the next write), a write encodes and stores it at once.
class UserDefaultService {
public:
    enum class Key {
        isFirstLaunch,
        isFirstHome,
        isCreateRealm,
        isOnHaptic,
        isEnterBackground,
        tutorList,
        iconAppPicked,
        voiceConfig,
        adsConfig,
        authenConfig,
        historyTask,
        ratingConfig,
        emojiSkinTone,
    };
    static std::string rawValue(Key key);
    // The key whose name equals the text exactly (case matters), or none.
    static std::optional<Key> keyFromText(std::string_view text);

    static UserDefaultService& shared();

    // The decoded value stored under the key, or none when nothing usable is stored.
    template <class T>
    std::optional<T> getValue(const std::string& key) const {
        const auto text = storedText(key);
        if (!text) return std::nullopt;
        try {
            return SettingCoding<T>::decode(strictjson::parse(*text));
        } catch (const std::exception&) {
            reportUnreadable(key, *text);
            return std::nullopt;
        }
    }

    // Stores the value's JSON text under the key. A value that cannot be encoded (a text that is
    // not UTF-8) writes nothing and the previous text stays.
    template <class T>
    void setValue(const T& value, const std::string& key) {
        std::string text;
        try {
            text = SettingCoding<T>::encode(value).dump();
        } catch (const std::exception&) {
            return;
        }
        storeText(key, text);
    }

    bool isFirstLaunch() const { return read(Key::isFirstLaunch, true); }
    void setIsFirstLaunch(bool value) { write(Key::isFirstLaunch, value); }
    bool isFirstHome() const { return read(Key::isFirstHome, true); }
    void setIsFirstHome(bool value) { write(Key::isFirstHome, value); }
    bool isCreateRealm() const { return read(Key::isCreateRealm, false); }
    void setIsCreateRealm(bool value) { write(Key::isCreateRealm, value); }
    bool isEnterBackground() const { return read(Key::isEnterBackground, false); }
    void setIsEnterBackground(bool value) { write(Key::isEnterBackground, value); }
    std::vector<TutorModel> tutorList() const { return read(Key::tutorList, std::vector<TutorModel>{}); }
    void setTutorList(const std::vector<TutorModel>& value) { write(Key::tutorList, value); }
    std::string iconAppPicked() const { return read(Key::iconAppPicked, std::string()); }
    void setIconAppPicked(const std::string& value) { write(Key::iconAppPicked, value); }
    bool isOnHaptic() const { return read(Key::isOnHaptic, true); }
    void setIsOnHaptic(bool value) { write(Key::isOnHaptic, value); }
    VoiceConfigModel voiceConfig() const { return read(Key::voiceConfig, defaultVoiceConfig()); }
    void setVoiceConfig(const VoiceConfigModel& value) { write(Key::voiceConfig, value); }
    AdsModel adsConfig() const { return read(Key::adsConfig, AdsModel{}); }
    void setAdsConfig(const AdsModel& value) { write(Key::adsConfig, value); }
    AuthenConfigModel authenConfig() const { return read(Key::authenConfig, AuthenConfigModel{}); }
    void setAuthenConfig(const AuthenConfigModel& value) { write(Key::authenConfig, value); }
    RatingPopConfigModel ratingConfig() const { return read(Key::ratingConfig, defaultRatingConfig()); }
    void setRatingConfig(const RatingPopConfigModel& value) { write(Key::ratingConfig, value); }
    // The skin tone last chosen in the emoji picker: 0 none, 1 lightest ... 5 darkest (the default).
    std::int64_t emojiSkinTone() const { return read(Key::emojiSkinTone, std::int64_t{5}); }
    void setEmojiSkinTone(std::int64_t value) { write(Key::emojiSkinTone, value); }
    std::vector<UsageHistoryTaskModel> historyTask() const {
        return read(Key::historyTask, std::vector<UsageHistoryTaskModel>{});
    }
    void setHistoryTask(const std::vector<UsageHistoryTaskModel>& value) { write(Key::historyTask, value); }

    static VoiceConfigModel defaultVoiceConfig() { return VoiceConfigModel{.voiceID = "alloy", .isMute = false}; }
    static RatingPopConfigModel defaultRatingConfig() {
        return RatingPopConfigModel{.isFirstHome = true, .count_chat = 0, .didShow = false};
    }

private:
    UserDefaultService() = default;

    template <class T>
    T read(Key key, T defaultValue) const {
        auto value = getValue<T>(rawValue(key));
        return value ? std::move(*value) : std::move(defaultValue);
    }
    template <class T>
    void write(Key key, const T& value) {
        setValue(value, rawValue(key));
    }

    std::optional<std::string> storedText(const std::string& key) const;
    void storeText(const std::string& key, const std::string& text);
    // Logs the key (never its value) of a stored value that reads as the default, once for each
    // stored text.
    static void reportUnreadable(const std::string& key, const std::string& text);
};
