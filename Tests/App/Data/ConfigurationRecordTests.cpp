/*
 * Tests for the strict JSON decoding, encoding, equality and debug text of the configuration and
 * stored-state records. Most cases build JSON text, decode it through decodeJsonText or strictjson
 * helpers, and compare the outcome with an expected pass or fail. They show that unknown members
 * are ignored but missing members, wrong JSON types, null and differently cased keys fail.
 * Encoding writes members in declared order and drops anything unknown that was read. Debug
 * renderings print secret fields only as their length.
 */
#include "Models/APIEndPointModel.h"
#include "Models/APIKeyModel.h"
#include "Models/AdsConfigModel.h"
#include "Models/AdsModel.h"
#include "Models/AuthenConfigModel.h"
#include "Models/ConversationModel.h"
#include "Models/CreateTutorPromptModel.h"
#include "Models/FluxConfigModel.h"
#include "Models/FluxMagicPromptModel.h"
#include "Models/LimitConfigModel.h"
#include "Models/ModelConfigModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/RatingPopupRCModel.h"
#include "Models/TutorGenModel.h"
#include "Models/TutorModel.h"
#include "Models/UsageHistoryTaskModel.h"
#include "Models/VoiceConfigModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {
// Builds the text of one model version object. A null historyLimit leaves the history_limit member
// out entirely. delay is pasted in unquoted, so passing "\"1\"" turns it into a JSON string. The
// result lives in one static buffer that the next call overwrites, so each caller copies it into a
// std::string at once.
const char* versionText(const char* id, const char* historyLimit = "20", const char* delay = "1") {
    static std::string buffer;
    buffer = std::string(R"({"id":")") + id + R"(","type":"Swift","delay":)" + delay +
             R"(,"avatar":"http://a/1.png","icon":"hare","bio":"fast","system_prompt":"Be brief.","greeting":"Hi",)" +
             (historyLimit ? std::string(R"("history_limit":)") + historyLimit + "," : std::string()) +
             R"("model":{"id":"m1","thumb":"http://a/t.png","name":"M One"}})";
    return buffer.c_str();
}

// Wraps two version texts in a catalogue object whose versions array holds exactly those two, in
// order.
std::string modelConfig(const std::string& first, const std::string& second) {
    return R"({"name":"catalogue","versions":[)" + first + "," + second + "]}";
}

template <class T>
bool decodes(const std::string& text) {
    // Reports only success or failure of the decode, so a case can be written as a one-line
    // lambda.
    return decodeJsonText<T>(text).ok();
}
}  // namespace

// A catalogue fails as a whole when one of its versions fails, for example when the second version
// lacks history_limit. The cases also show the limits of the strictness: an extra member such as
// "more" is accepted, but 3.5 for an integer, 1 for a bool, a quoted number, null, or "Get_token"
// in place of the expected key are each rejected. AdsConfigModel takes its nested object only
// under the key as written in the first ads case; the other spelling fails.
TEST(ConfigurationRecords, StrictDecodingAcceptsAndRejects) {
    const std::string good = versionText("a");
    const std::string noLimit = versionText("b", nullptr);
    const std::string delayAsText = versionText("b", "20", "\"1\"");
    // Each case holds a deferred decode, so every record type can share one table and one loop.
    struct Case { const char* name; std::function<bool()> decode; bool ok; };
    const Case cases[] = {
        {"model catalogue", [&] { return decodes<ModelConfigModel>(modelConfig(good, good)); }, true},
        {"second version lacks history_limit", [&] { return decodes<ModelConfigModel>(modelConfig(good, noLimit)); }, false},
        {"delay as a string", [&] { return decodes<ModelConfigModel>(modelConfig(good, delayAsText)); }, false},
        {"rating with an extra member",
         [] { return decodes<RatingPopupRCModel>(R"({"home":{"enable":true},"chat":{"enable":false,"count":3},"more":1})"); }, true},
        {"rating count as 3.5", [] { return decodes<RatingPopupRCModel>(R"({"home":{"enable":true},"chat":{"enable":false,"count":3.5}})"); }, false},
        {"enable as 1", [] { return decodes<RatingHomeModel>(R"({"enable":1})"); }, false},
        {"limit chat_name null",
         [] { return decodes<LimitConfigModel>(R"({"tutor_name":1,"tutor_des":2,"tutor_base_prompt":3,"task_name":4,"task_prompt":5,"chat":6,"chat_name":null})"); }, false},
        {"limit config", [] { return decodes<LimitConfigModel>(R"({"tutor_name":1,"tutor_des":2,"tutor_base_prompt":3,"task_name":4,"task_prompt":5,"chat":6,"chat_name":7})"); }, true},
        {"endpoint key case matters", [] { return decodes<APIEndPointModel>(R"({"chat":"a","Get_token":"b","flux":"c","text2speech":"d"})"); }, false},
        {"ads config", [] { return decodes<AdsConfigModel>(R"({"interstital":{"enable":true,"time":120}})"); }, true},
        {"ads config without time", [] { return decodes<AdsConfigModel>(R"({"interstital":{"enable":true}})"); }, false},
        {"ads config spelled right", [] { return decodes<AdsConfigModel>(R"({"interstitial":{"enable":true,"time":1}})"); }, false},
        {"stored ads state empty object", [] { return decodes<AdsModel>("{}"); }, false},
        {"voice without isMute", [] { return decodes<VoiceConfigModel>(R"({"voiceID":"echo"})"); }, false},
        {"authen without createTime", [] { return decodes<AuthenConfigModel>(R"({"clientId":"c","token":"t"})"); }, false},
        {"history count as a string",
         [] { return decodes<UsageHistoryTaskModel>(R"({"tutorId":"t","taskId":"k","editedDate":5,"count":"2"})"); }, false},
        {"rating state", [] { return decodes<RatingPopConfigModel>(R"({"isFirstHome":false,"count_chat":2,"didShow":true})"); }, true},
        {"flux input without output_quality",
         [] { return decodes<FluxConfigModel>(R"({"input":{"prompt":"","go_fast":true,"num_outputs":1,"aspect_ratio":"1:1","output_format":"webp"}})"); }, false},
        {"magic prompt", [] { return decodes<FluxMagicPromptModel>(R"({"prompt":"rewrite"})"); }, true},
        {"tutor prompt pair", [] { return decodes<CreateTutorPromptModel>(R"({"system":"s"})"); }, false},
        {"a bare word", [] { return decodes<APIKeyModel>("hello"); }, false},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case name, because the loop body alone cannot tell which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decode(), c.ok);
    }
}

TEST(ConfigurationRecords, ConversationListsDecodeEmptyAndWhole) {
    // strictjson::list differs from decodeJsonText: it throws JsonDecodeError instead of returning
    // a result. The "conversations" argument is passed through unchanged.
    auto list = [](const std::string& text) { return strictjson::list<ConversationModel>(strictjson::parse(text), "conversations"); };
    // An empty array decodes to an empty list rather than failing.
    EXPECT_TRUE(list("[]").empty());
    const auto one = list(R"([{"id":"c1","topic":"T","thumbUrl":"u","systemMessage":"S","firstMessage":"F"}])");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].systemMessage, "S");
    // A single incomplete element throws for the whole list; no partial list comes back.
    EXPECT_THROW(list(R"([{"id":"c1","topic":"T","thumbUrl":"u","systemMessage":"S","firstMessage":"F"},{"id":"c2"}])"),
                 JsonDecodeError);
}

// The top-level "extra" member is accepted on decode and absent from the encoded text. All six
// input members come back in their read order, and only the prompt carries the new value.
TEST(ConfigurationRecords, FluxConfigEncodesEveryInputMemberWithTheNewPrompt) {
    auto config = decodeJsonText<FluxConfigModel>(
        R"({"input":{"prompt":"old","go_fast":true,"num_outputs":1,"aspect_ratio":"1:1","output_format":"webp","output_quality":80},"extra":1})");
    ASSERT_TRUE(config.ok());
    FluxConfigModel request = config.value();
    request.input.prompt = "a red fox";
    EXPECT_EQ(request.toJson().dump(),
              R"({"input":{"prompt":"a red fox","go_fast":true,"num_outputs":1,"aspect_ratio":"1:1","output_format":"webp","output_quality":80}})");
}

TEST(ConfigurationRecords, VersionsDifferingInOneFieldAreNotEqual) {
    // Decoding the encoded form of a version must give an equal value. Each change below then
    // touches a single field, including the nested model's name and thumb, and each must make the
    // copy unequal to base, so equality has to compare all of those fields.
    const ModelVersionModel base = ModelVersionModel::fromJson(strictjson::parse(versionText("a")));
    EXPECT_EQ(base, ModelVersionModel::fromJson(base.toJson()));
    std::vector<std::function<void(ModelVersionModel&)>> changes = {
        [](auto& v) { v.bio = "other"; }, [](auto& v) { v.delay = 9; }, [](auto& v) { v.model.name = "x"; },
        [](auto& v) { v.model.thumb = "x"; }, [](auto& v) { v.history_limit = 1; }};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        ModelVersionModel changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base);
    }
}

// Secret fields print as length only. "sk-abcdef" has 9 characters and "r8_123" has 6, giving the
// counts in the expected text. Plain fields such as clientId print quoted in full, and nested
// records print through their own rendering.
TEST(ConfigurationRecords, RenderingsNameTheRecordAndHideSecrets) {
    const APIKeyModel keys{.openai = "sk-abcdef", .replicate = "r8_123"};
    EXPECT_EQ(keys.debugDescription(), "APIKeyModel(openai: <set, 9 chars>, replicate: <set, 6 chars>)");
    const AuthenConfigModel authen{.clientId = "c-1", .token = "eyJhbGciOi", .createTime = 5};
    // The token's opening characters must not appear anywhere in the rendering.
    EXPECT_EQ(authen.debugDescription().find("eyJ"), std::string::npos);
    EXPECT_EQ(authen.debugDescription(), "AuthenConfigModel(clientId: \"c-1\", token: <set, 10 chars>, createTime: 5)");
    const RatingPopupRCModel rating{.home = {.enable = true}, .chat = {.enable = false, .count = 3}};
    EXPECT_EQ(rating.debugDescription(),
              "RatingPopupRCModel(home: RatingHomeModel(enable: true), chat: ChatAPIModel(enable: false, count: 3))");
}

// The dumped text is compared byte for byte, so any change in member order or naming breaks these
// cases.
TEST(StoredRecords, EncodeKeysInDeclaredOrder) {
    struct Case { const char* name; Json json; const char* text; };
    const Case cases[] = {
        {"authen", AuthenConfigModel{.clientId = "c", .token = "t", .createTime = 7}.toJson(),
         R"({"clientId":"c","token":"t","createTime":7})"},
        {"voice", VoiceConfigModel{.voiceID = "nova", .isMute = true}.toJson(), R"({"voiceID":"nova","isMute":true})"},
        {"history", UsageHistoryTaskModel{.tutorId = "t", .taskId = "k", .editedDate = 9, .count = 2}.toJson(),
         R"({"tutorId":"t","taskId":"k","editedDate":9,"count":2})"},
        {"rating state", RatingPopConfigModel{.isFirstHome = true, .count_chat = 0, .didShow = false}.toJson(),
         R"({"isFirstHome":true,"count_chat":0,"didShow":false})"},
        {"ads state", AdsModel{.interstitialLastTime = 1700000000}.toJson(), R"({"interstitialLastTime":1700000000})"},
        {"ads rule", AdsConfigModel{.interstital = {.enable = true, .time = 120}}.toJson(),
         R"({"interstital":{"enable":true,"time":120}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.json.dump(), c.text);
    }
}

TEST(TutorRecords, DecodingIsStrictAtEveryDepth) {
    // One complete task; every tutor below that should decode embeds it unchanged.
    const std::string task = R"({"id":"k1","name":"N","avatar":"🙂","prompt":"P","description":"D"})";
    // Builds tutor text with a trailing unknown "extra" member. isSystem is pasted raw, so a
    // quoted value makes it a string.
    auto tutor = [](const std::string& tasks, const std::string& isSystem = "true") {
        return R"({"id":"t1","name":"T","description":"D","avatar":"a","basePrompt":"B","isSystem":)" + isSystem +
               R"(,"taskList":[)" + tasks + "],\"extra\":5}";
    };
    struct Case { const char* name; std::string text; bool ok; };
    // Strictness holds inside taskList too. A task missing id, or a second task with only an id,
    // fails the whole tutor, while an empty taskList is fine.
    const Case cases[] = {
        {"whole tutor with extra key", tutor(task), true},
        {"empty task list", tutor(""), true},
        {"task without id", tutor(R"({"name":"N","avatar":"a","prompt":"P","description":"D"})"), false},
        {"isSystem as a string", tutor(task, "\"true\""), false},
        {"one bad task fails the tutor", tutor(task + R"(,{"id":"k2"})"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeJsonText<TutorModel>(c.text).ok(), c.ok);
    }
    // Written back, the extra key is gone and the rest is as read.
    const TutorModel decoded = TutorModel::fromJson(strictjson::parse(tutor(task)));
    EXPECT_EQ(decoded.toJson().dump(),
              R"({"id":"t1","name":"T","description":"D","avatar":"a","basePrompt":"B","isSystem":true,"taskList":[)" + task + "]}");
    // A tutor-generation record whose only task has just name and prompt is rejected.
    EXPECT_FALSE(decodeJsonText<TutorGenModel>(R"({"name":"n","description":"d","basePrompt":"b","taskList":[{"name":"x","prompt":"p"}]})").ok());
}

// Each default-constructed TaskModel must get an id of 36 characters with none of the lower-case
// letters a to f, and three in a row must all differ; the set size proves no id repeats.
TEST(TutorRecords, TasksMadeInCodeGetDistinctUpperCaseIds) {
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        TaskModel task;
        task.name = "n";
        EXPECT_EQ(task.id.size(), 36u);
        EXPECT_EQ(task.id.find_first_of("abcdef"), std::string::npos);
        ids.insert(task.id);
    }
    EXPECT_EQ(ids.size(), 3u);
}
