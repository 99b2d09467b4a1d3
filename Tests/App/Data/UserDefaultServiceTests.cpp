/*
 * Tests UserDefaultService, which keeps app settings and stored records as JSON text in the shared
 * UserDefaults under keys named exactly as listed. The helpers stored and store read and write
 * that raw text directly, bypassing the service, so tests can check what was written and plant
 * values the service cannot read. An unreadable value reads as its default, is logged by key only
 * and is left as stored. Writing a valid value replaces it, and a value that cannot be encoded
 * leaves the old text.
 */
#include "Services/UserDefaultService.h"

#include "Storage/UserDefaults.h"
#include "Foundation/Log.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
UserDefaultService& service() { return UserDefaultService::shared(); }
std::optional<std::string> stored(const char* key) { return UserDefaults::shared().stringForKey(key); }
void store(const char* key, const std::string& text) { UserDefaults::shared().setString(key, text); }
}  // namespace

TEST(UserDefaultService, KeysAreTheirNamesExactly) {
    const char* names[] = {"isFirstLaunch", "isFirstHome", "isCreateRealm", "isOnHaptic", "isEnterBackground", "tutorList",
                           "iconAppPicked", "voiceConfig", "adsConfig", "authenConfig", "historyTask", "ratingConfig",
                           "emojiSkinTone"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Text must match a key name exactly: a different case, a trailing space or empty text
        // gives no key.
        const auto key = UserDefaultService::keyFromText(name);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(UserDefaultService::rawValue(*key), name);
    }
    for (const char* text : {"IsFirstLaunch", "TutorList", "isfirstlaunch", "", "tutorList "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UserDefaultService::keyFromText(text).has_value());
    }
}

// Every getter returns its default when nothing is stored. Reading alone must not create the
// backing file.
TEST(UserDefaultService, AFreshInstallReadsEveryDefaultAndWritesNothing) {
    auto& s = service();
    EXPECT_TRUE(s.isFirstLaunch());
    EXPECT_TRUE(s.isFirstHome());
    EXPECT_FALSE(s.isCreateRealm());
    EXPECT_TRUE(s.isOnHaptic());
    EXPECT_FALSE(s.isEnterBackground());
    EXPECT_TRUE(s.tutorList().empty());
    EXPECT_EQ(s.iconAppPicked(), "");
    EXPECT_EQ(s.voiceConfig(), (VoiceConfigModel{.voiceID = "alloy", .isMute = false}));
    EXPECT_EQ(s.adsConfig().interstitialLastTime, 0);
    EXPECT_EQ(s.authenConfig().toJson().dump(), R"({"clientId":"","token":"","createTime":0})");
    EXPECT_TRUE(s.historyTask().empty());
    EXPECT_EQ(s.ratingConfig(), (RatingPopConfigModel{.isFirstHome = true, .count_chat = 0, .didShow = false}));
    EXPECT_FALSE(QFile::exists(UserDefaults::shared().filePath()));
}

// Each value is stored as its JSON text, so an empty string is the two-character text "\"\"" and a
// bool is a bare false.
TEST(UserDefaultService, WritesStoreTheExactJsonText) {
    auto& s = service();
    s.setIsFirstLaunch(false);
    s.setIconAppPicked("");
    s.setVoiceConfig({.voiceID = "echo", .isMute = true});
    s.setHistoryTask({{.tutorId = "t", .taskId = "k", .editedDate = 3, .count = 1}});
    s.setAuthenConfig({.clientId = "c", .token = "tok", .createTime = 9});
    struct Case { const char* key; const char* text; };
    for (auto [key, text] : {Case{"isFirstLaunch", "false"}, Case{"iconAppPicked", "\"\""},
                             Case{"voiceConfig", R"({"voiceID":"echo","isMute":true})"},
                             Case{"historyTask", R"([{"tutorId":"t","taskId":"k","editedDate":3,"count":1}])"},
                             Case{"authenConfig", R"({"clientId":"c","token":"tok","createTime":9})"}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(stored(key), text);
    }
    EXPECT_FALSE(s.isFirstLaunch());
    EXPECT_EQ(s.iconAppPicked(), "");
    EXPECT_EQ(s.voiceConfig().voiceID, "echo");
    EXPECT_EQ(s.historyTask().size(), 1u);
}

TEST(UserDefaultService, UnreadableValuesReadAsDefaultAndStayStored) {
    struct Case { const char* key; const char* text; std::function<bool()> readsDefault; };
    auto& s = service();
    // Bare words, missing members, quoted numbers, 1 for a bool, and 2.5 or "5" for the skin tone
    // all count as unreadable. Each falls back to its default, which for emojiSkinTone is 5.
    const Case cases[] = {
        {"voiceConfig", "alloy", [&] { return s.voiceConfig() == UserDefaultService::defaultVoiceConfig(); }},
        {"voiceConfig", R"({"voiceID":"nova"})", [&] { return s.voiceConfig() == UserDefaultService::defaultVoiceConfig(); }},
        {"isOnHaptic", "1", [&] { return s.isOnHaptic(); }},
        {"isCreateRealm", "\"true\"", [&] { return !s.isCreateRealm(); }},
        {"iconAppPicked", "icon2", [&] { return s.iconAppPicked().empty(); }},
        {"authenConfig", R"({"clientId":"c","token":"secret-token-7"})", [&] { return s.authenConfig().token.empty(); }},
        {"adsConfig", "{}", [&] { return s.adsConfig().interstitialLastTime == 0; }},
        {"tutorList", R"([{"id":"t"}])", [&] { return s.tutorList().empty(); }},
        {"ratingConfig", R"({"isFirstHome":false,"count_chat":"2","didShow":false})",
         [&] { return s.ratingConfig() == UserDefaultService::defaultRatingConfig(); }},
        {"emojiSkinTone", "\"5\"", [&] { return s.emojiSkinTone() == 5; }},
        {"emojiSkinTone", "2.5", [&] { return s.emojiSkinTone() == 5; }},
    };
    std::vector<std::string> lines;
    auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        lines.clear();
        store(c.key, c.text);
        EXPECT_TRUE(c.readsDefault());
        EXPECT_EQ(stored(c.key), c.text);
        // The key is logged, never the value.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find(c.text), std::string::npos) << lines[0];
    }
    oxulog::setSink(previous);
    // Writing a valid value over unreadable text replaces it.
    s.setVoiceConfig({.voiceID = "onyx", .isMute = false});
    EXPECT_EQ(s.voiceConfig().voiceID, "onyx");
}

TEST(UserDefaultService, AnEncodingFailureKeepsThePreviousText) {
    auto& s = service();
    s.setIconAppPicked("AppIcon2");
    // The invalid UTF-8 byte makes encoding fail, and the earlier stored text must survive.
    s.setIconAppPicked(std::string("bad \xff utf-8"));
    EXPECT_EQ(stored("iconAppPicked"), "\"AppIcon2\"");
}

TEST(UserDefaultService, GenericValuesRoundTripUnderAnyKeyText) {
    auto& s = service();
    TaskModel task;
    task.id = "k1";
    TutorModel tutor;
    tutor.id = "t1";
    tutor.isSystem = true;
    tutor.taskList = {task};
    s.setValue(std::vector<TutorModel>{tutor}, "tutorList");
    const auto tutors = s.getValue<std::vector<TutorModel>>("tutorList");
    ASSERT_TRUE(tutors.has_value());
    ASSERT_EQ(tutors->size(), 1u);
    EXPECT_EQ((*tutors)[0].taskList.at(0).id, "k1");
    // A stored value that does not decode as the requested type gives no value, and so does a key
    // that was never written.
    EXPECT_FALSE(s.getValue<bool>("tutorList").has_value());
    EXPECT_FALSE(s.getValue<bool>("never written").has_value());
}
