#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The backend's chat answers. A tutor-generation request (response_format json_object) gets a
// tutor draft built from the idea; an art-prompt rewrite gets a picture prompt; every other
// request gets a plain answer that says it comes from this local stand-in and quotes the
// question.
class ChatResponder {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* artPromptInstruction = "You are a expert to generate art prompt";

    // The body's shape problem, or none when it is a well-formed chat request.
    static std::optional<std::string> validate(const Json& body);
    // The assistant's content for a valid request.
    static std::string answer(const Json& body);
    // The whole chat-completion reply.
    static Json completion(const std::string& content, const std::string& model);

    static std::string tutorDraft(const std::string& userText);
    static std::string textOf(const Json& content);
};
