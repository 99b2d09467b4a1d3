#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The backend's chat answers. A tutor-generation request (response_format json_object) gets a
// tutor draft built from the idea; an art-prompt rewrite gets a picture prompt made from the
// person's own words, without the app's rewrite instruction around them; every other request
// gets a plain answer that says it comes from this local stand-in and quotes the question.
class ChatResponder {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* artPromptInstruction = "You are a expert to generate art prompt";

    // The body's shape problem, or none when it is a well-formed chat request.
    static std::optional<std::string> validate(const Json& body);
    static constexpr const char* previousPromptMarker = "Here this previous prompt: ";

    // The assistant's content for a valid request. rewriteTemplate is the rewrite instruction
    // the configuration serves ("prompt_user" standing for the request), when it is known.
    static std::string answer(const Json& body, const std::string& rewriteTemplate = {});
    // The picture prompt for a rewrite request's message text.
    static std::string artPrompt(const std::string& messageText, const std::string& rewriteTemplate = {});
    // What the person asked for in a rewrite request's message text.
    static std::string requestedSubject(const std::string& messageText, const std::string& rewriteTemplate = {});
    // The whole chat-completion reply.
    static Json completion(const std::string& content, const std::string& model);

    static std::string tutorDraft(const std::string& userText);
    static std::string textOf(const Json& content);
};
