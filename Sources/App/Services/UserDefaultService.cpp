/*
 * Maps each setting key to its stored name and back, keeps the one shared instance, and passes
 * texts to and from the shared UserDefaults. It also logs an unreadable stored value once for each
 * key and text.
 */
#include "UserDefaultService.h"

#include "Foundation/Log.h"
#include "Storage/UserDefaults.h"

#include <array>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

namespace {
// One entry per Key enumerator, 13 in all; rawValue and keyFromText search it in order, so a Key
// left out would get an empty name.
constexpr std::array<std::pair<UserDefaultService::Key, std::string_view>, 13> keyNames{{
    {UserDefaultService::Key::isFirstLaunch, "isFirstLaunch"},
    {UserDefaultService::Key::isFirstHome, "isFirstHome"},
    {UserDefaultService::Key::isCreateRealm, "isCreateRealm"},
    {UserDefaultService::Key::isOnHaptic, "isOnHaptic"},
    {UserDefaultService::Key::isEnterBackground, "isEnterBackground"},
    {UserDefaultService::Key::tutorList, "tutorList"},
    {UserDefaultService::Key::iconAppPicked, "iconAppPicked"},
    {UserDefaultService::Key::voiceConfig, "voiceConfig"},
    {UserDefaultService::Key::adsConfig, "adsConfig"},
    {UserDefaultService::Key::authenConfig, "authenConfig"},
    {UserDefaultService::Key::historyTask, "historyTask"},
    {UserDefaultService::Key::ratingConfig, "ratingConfig"},
    {UserDefaultService::Key::emojiSkinTone, "emojiSkinTone"},
}};
}  // namespace

std::string UserDefaultService::rawValue(Key key) {
    for (const auto& [k, name] : keyNames)
        if (k == key) return std::string(name);
    // Not reached for the 13 keys listed above.
    return {};
}

std::optional<UserDefaultService::Key> UserDefaultService::keyFromText(std::string_view text) {
    // Exact comparison, so "IsOnHaptic" finds no key while "isOnHaptic" does.
    for (const auto& [k, name] : keyNames)
        if (name == text) return k;
    return std::nullopt;
}

UserDefaultService& UserDefaultService::shared() {
    // A function-local static is built once, on first call, even when threads call at the same
    // time.
    static UserDefaultService instance;
    return instance;
}

// The settings file of the current home: it follows OXU_HOME, so each test sees its own.
std::optional<std::string> UserDefaultService::storedText(const std::string& key) const {
    return UserDefaults::shared().stringForKey(key);
}

void UserDefaultService::storeText(const std::string& key, const std::string& text) {
    UserDefaults::shared().setString(key, text);
}

void UserDefaultService::reportUnreadable(const std::string& key, const std::string& text) {
    static std::mutex mutex;
    // Holds the key with a hash of the text, not the text itself; a different bad text under the
    // same key is reported again.
    static std::set<std::pair<std::string, std::size_t>> reported;
    {
        std::lock_guard lock(mutex);
        // insert reports false when this key and hash were already logged; the warning itself is
        // written outside the lock.
        if (!reported.insert({key, std::hash<std::string>{}(text)}).second) return;
    }
    oxulog::warning("Settings: the stored value of \"" + key + "\" is not of its type; the default is used");
}
