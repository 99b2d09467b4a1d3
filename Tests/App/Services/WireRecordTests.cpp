/*
 * Checks the JSON records exchanged with the chat and image services, in both directions. Requests
 * are built with RequestModel and RequestChatConfigModel and compared as dumped text, which pins
 * the key order and shows that an absent optional leaves no key at all. Replies go through
 * decodeJsonText, which must fail on a missing or wrongly typed required field yet accept unknown
 * keys. MessageContent must read a plain string as text and an array as parts, and reject any
 * other JSON type with a JsonDecodeError.
 */
#include "Models/GetGenerateArayResultModel.h"
#include "Models/RequestChatConfigModel.h"
#include "Models/RequestModel.h"
#include "Models/ResponseModel.h"

#include <gtest/gtest.h>

TEST(WireRecords, RequestsAreWrittenWithOnlyTheKeysThatHoldValues) {
    struct Case {
        const char* name;
        Json written;
        std::string text;
    };
    // Each case pairs a built record with its exact expected dump. Comparing text rather than Json
    // values also fixes the key order: model, then response_format, then messages.
    const std::vector<Case> cases = {
        {"greeting: no response_format", RequestModel{"m", std::nullopt, {{"developer", "S"}, {"assistant", "Hi"}}}.toJson(),
         R"({"model":"m","messages":[{"role":"developer","content":"S"},{"role":"assistant","content":"Hi"}]})"},
        {"tutor draft", RequestModel{"m", FormatType{"json_object"}, {{"user", "idea"}}}.toJson(),
         R"({"model":"m","response_format":{"type":"json_object"},"messages":[{"role":"user","content":"idea"}]})"},
        {"photo message: parts without the other part's key",
         RequestChatConfigModel{"m", std::nullopt,
                                {{"user", MessageContent::media({MediaContent{"text", "T", std::nullopt},
                                                                 MediaContent{"image_url", std::nullopt, ImageURL{"data:image/png;base64,AA"}}})}}}
             .toJson(),
         R"({"model":"m","messages":[{"role":"user","content":[{"type":"text","text":"T"},{"type":"image_url","image_url":{"url":"data:image/png;base64,AA"}}]}]})"},
        {"empty text stays a string", RequestChatConfigModel{"m", std::nullopt, {{"user", MessageContent::text("")}}}.toJson(),
         R"({"model":"m","messages":[{"role":"user","content":""}]})"},
    };
    // The photo case expects a text part with no image_url key and an image part with no text key.
    // The last case expects empty text to stay the string "" rather than being dropped or turned
    // into an array.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE adds the case name to any failure inside this iteration.
        EXPECT_EQ(c.written.dump(), c.text);
    }
}

TEST(WireRecords, RepliesReadStrictlyButIgnoreExtras) {
    struct Case {
        const char* name;
        std::string text;
        bool reads;
        std::size_t choices;
    };
    // `reads` says whether decoding must succeed; the count of choices is checked only when it
    // does.
    for (const auto& c : std::vector<Case>{
             {"extras at every level", R"({"id":"x","choices":[{"i":0,"message":{"role":"assistant","content":"A","x":1}}],"usage":{}})", true, 1},
             {"no choices", R"({"choices":[]})", true, 0},
             {"null content", R"({"choices":[{"message":{"role":"assistant","content":null}}]})", false, 0},
             {"missing content", R"({"choices":[{"message":{"role":"assistant"}}]})", false, 0},
             {"no choices key", R"({"detail":"x"})", false, 0}}) {
        // An empty choices array is accepted, but a null or missing content fails the whole reply.
        // A body with only "detail" fails, so the choices key itself is required.
        SCOPED_TRACE(c.name);
        auto r = decodeJsonText<ResponseModel>(c.text);
        ASSERT_EQ(r.ok(), c.reads);
        if (c.reads) {
            EXPECT_EQ(r.value().choices.size(), c.choices);
        }
    }
}

TEST(WireRecords, JobStatesAndMessageContent) {
    struct Case {
        std::string text;
        bool reads;
        bool hasOutput;
    };
    // Status is required, so output alone fails. Output may be null or absent, but when given it
    // must be an array of strings, so [1] fails.
    for (const auto& c : std::vector<Case>{{R"({"status":"processing","output":null})", true, false},
                                           {R"({"status":"starting"})", true, false},
                                           {R"({"status":"succeeded","output":["u"]})", true, true},
                                           {R"({"status":"succeeded","output":[1]})", false, false},
                                           {R"({"output":["u"]})", false, false}}) {
        SCOPED_TRACE(c.text);
        auto r = decodeJsonText<GetGenerateArayResultModel>(c.text);
        ASSERT_EQ(r.ok(), c.reads);
        if (c.reads) {
            EXPECT_EQ(r.value().output.has_value(), c.hasOutput);
        }
    }
    // A JSON string reads as text content, while an array of part objects reads as media parts.
    EXPECT_TRUE(MessageContent::fromJson(Json("t")).isText());
    EXPECT_FALSE(MessageContent::fromJson(Json::parse(R"([{"type":"text","text":"t"}])")).isText());
    // If no exception is thrown, ADD_FAILURE fails the test; the catch checks that the error
    // message mentions "Unknown type".
    try {
        MessageContent::fromJson(Json(5));
        ADD_FAILURE() << "a number is no message content";
    } catch (const JsonDecodeError& e) {
        EXPECT_NE(std::string(e.what()).find("Unknown type"), std::string::npos);
    }
}
