/*
 * Builds the dev backend's chat replies from the request JSON alone. validate() checks the
 * request's shape, and answer() then chooses the reply. A json_object response_format gets a tutor
 * draft. A first developer message that begins with the art-prompt instruction gets a picture
 * prompt. Any other request gets a plain reply quoting the last message. The picture path removes
 * the app's rewrite template, the previous-prompt marker and a leading command such as "draw me a
 * picture of", and completion() wraps whichever content was chosen in a chat-completion reply.
 */
#include "ChatResponder.h"

#include <algorithm>
#include <cctype>

namespace {

using Json = ChatResponder::Json;

// Strips whitespace from both ends. Characters go through unsigned char so that bytes above 127
// are not passed to isspace as negative values.
std::string trimmed(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Cuts to at most max bytes and backs up over UTF-8 continuation bytes (10xxxxxx), so no character
// is split. For "héllo" with max 2, byte 2 is the second byte of "é", so the cut moves to 1 and
// the result is "h…". The ellipsis adds bytes beyond max.
std::string shortened(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
    return s.substr(0, cut) + "…";
}

// The idea inside a templated request: the last double-quoted piece when there is one, else the
// last non-empty line, from after its last ": " (the template's lead-in) when it has one.
std::string ideaOf(const std::string& text) {
    // 'Make a tutor for "fractions"' gives "fractions". The piece is used only when a second quote
    // exists before the last one and the text between them is not empty.
    const auto close = text.rfind('"');
    if (close != std::string::npos && close > 0) {
        const auto open = text.rfind('"', close - 1);
        if (open != std::string::npos && close > open + 1) return trimmed(text.substr(open + 1, close - open - 1));
    }
    std::string last;
    std::size_t start = 0;
    // Runs once past the last newline as well, so a final line without '\n' still counts.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto line = trimmed(text.substr(start, end - start));
        if (!line.empty()) last = line;
        start = end + 1;
    }
    // A last line "Topic: algebra basics" gives "algebra basics". A line ending in ": " with
    // nothing after it is kept whole.
    const auto leadIn = last.rfind(": ");
    if (leadIn != std::string::npos && !trimmed(last.substr(leadIn + 2)).empty()) return trimmed(last.substr(leadIn + 2));
    return last;
}

// Capitalises the first letter of each word, turns each run of whitespace into one space, and
// stops at four words. "learning to play the guitar" becomes "Learning To Play The".
std::string titleCase(const std::string& idea) {
    std::string name;
    int words = 0;
    bool startWord = true;
    for (char c : idea) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!startWord && ++words == 4) break;
            startWord = true;
            if (!name.empty() && name.back() != ' ') name.push_back(' ');
            continue;
        }
        name.push_back(startWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        startWord = false;
    }
    return trimmed(name);
}

// Compares case-insensitively, so `word` must be lowercase. The match must end at the text's end,
// a space or a colon, so "drawing" does not match "draw".
bool startsWithWord(const std::string& text, const std::string& word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return text.size() == word.size() || std::isspace(static_cast<unsigned char>(text[word.size()])) || text[word.size()] == ':';
}

// "Draw me a picture of a red apple" asks for "a red apple": the command and what it makes are
// not part of the picture.
std::string withoutCommand(std::string request) {
    // Removes the word, then a colon right after it, so "Draw: a cat" and "draw a cat" both leave
    // "a cat".
    auto dropWord = [&request](const std::string& word) {
        if (!startsWithWord(request, word)) return false;
        request = trimmed(request.substr(word.size()));
        if (!request.empty() && request.front() == ':') request = trimmed(request.substr(1));
        return true;
    };
    bool commanded = false;
    // Each verb is tried once, in this order, so "Please draw …" loses both words. The call comes
    // before `||` so that it always runs.
    for (const char* verb : {"please", "draw", "paint", "create", "generate", "make", "show", "sketch", "illustrate"})
        commanded = dropWord(verb) || commanded;
    // Without a command verb, nothing else is removed: "a picture of a cat" stays whole.
    if (!commanded) return request;
    dropWord("me");
    // Only the first article that matches is examined, and the request changes only when a kind
    // word is followed by "of". "Draw a tram at dawn" keeps "a tram at dawn".
    for (const char* article : {"a", "an", "the"}) {
        const std::string lead = article;
        if (!startsWithWord(request, lead)) continue;
        const std::string rest = trimmed(request.substr(lead.size()));
        for (const char* kind : {"picture", "image", "painting", "drawing", "photo", "illustration"}) {
            std::string rest2 = rest;
            if (!startsWithWord(rest2, kind)) continue;
            rest2 = trimmed(rest2.substr(std::string(kind).size()));
            if (startsWithWord(rest2, "of")) request = trimmed(rest2.substr(2));
            break;
        }
        break;
    }
    return request;
}

}  // namespace

// A plain string is returned as it is. A list of parts gives its text parts joined with no
// separator, with image parts skipped. Any other type gives "".
std::string ChatResponder::textOf(const Json& content) {
    if (content.is_string()) return content.get<std::string>();
    std::string text;
    if (content.is_array()) {
        for (const auto& part : content) {
            if (part.value("type", "") == "text" && part.contains("text") && part["text"].is_string()) {
                text += part["text"].get<std::string>();
            }
        }
    }
    return text;
}

std::optional<std::string> ChatResponder::validate(const Json& body) {
    if (!body.is_object()) return "The body must be a JSON object.";
    if (!body.contains("model") || !body["model"].is_string()) return "\"model\" must be a text.";
    if (!body.contains("messages") || !body["messages"].is_array() || body["messages"].empty()) {
        return "\"messages\" must be a non-empty list.";
    }
    for (const auto& m : body["messages"]) {
        if (!m.is_object() || !m.contains("role") || !m["role"].is_string()) return "Each message needs a \"role\" text.";
        const std::string role = m["role"].get<std::string>();
        if (role != "developer" && role != "user" && role != "assistant" && role != "system") return "Unknown role " + role + ".";
        if (!m.contains("content")) return "Each message needs \"content\".";
        const Json& c = m["content"];
        if (c.is_string()) continue;
        if (!c.is_array()) return "\"content\" must be a text or a list of parts.";
        for (const auto& part : c) {
            const std::string type = part.is_object() ? part.value("type", "") : "";
            if (type == "text") {
                if (!part.contains("text") || !part["text"].is_string() || part.contains("image_url")) return "Bad text part.";
            } else if (type == "image_url") {
                if (!part.contains("image_url") || !part["image_url"].is_object() || part.contains("text") ||
                    !part["image_url"].contains("url") || !part["image_url"]["url"].is_string()) {
                    return "Bad image part.";
                }
                const auto url = part["image_url"]["url"].get<std::string>();
                if (url.rfind("data:image/", 0) != 0 && url.rfind("https://", 0) != 0) return "Bad image URL.";
            } else {
                return "Unknown part type.";
            }
        }
    }
    // response_format is optional, but when present its "type" must be a string, which answer()
    // relies on when it compares it.
    if (body.contains("response_format")) {
        const Json& f = body["response_format"];
        if (!f.is_object() || !f.contains("type") || !f["type"].is_string()) return "Bad \"response_format\".";
    }
    return std::nullopt;
}

// 'I want a tutor for "spanish verbs"' gives the idea "spanish verbs" and the name "Spanish Verbs
// Tutor". The idea is limited to 160 bytes and the name to 40, both before the suffix. The reply
// content is this JSON dumped as text, which is what a json_object response format asks for.
std::string ChatResponder::tutorDraft(const std::string& userText) {
    std::string idea = shortened(ideaOf(userText), 160);
    // An empty idea, from an empty or whitespace-only message, falls back to a generic subject so
    // that the draft still has text.
    if (idea.empty()) idea = "learning something new";
    std::string name = shortened(titleCase(idea), 40);
    Json draft = Json::object();
    draft["name"] = name + " Tutor";
    draft["description"] = "A tutor for: " + idea;
    draft["basePrompt"] = "You are a patient, encouraging tutor. Help the learner with: " + idea +
                          ". Explain step by step and check understanding.";
    draft["taskList"] = Json::array({
        Json{{"name", "Explain a topic"},
             {"prompt", "Explain the following clearly, with one example: "},
             {"description", "A clear explanation with an example"}},
        Json{{"name", "Quiz me"},
             {"prompt", "Ask me three short questions about: "},
             {"description", "A short quiz to check what you know"}},
    });
    return draft.dump();
}

// Expects a body that validate() accepted: `messages` is a non-empty list, so front() and back()
// exist. The json_object check comes first, so a rewrite request that also asks for json_object
// gets a tutor draft.
std::string ChatResponder::answer(const Json& body, const std::string& rewriteTemplate) {
    const Json& messages = body["messages"];
    const std::string lastText = textOf(messages.back()["content"]);
    if (body.contains("response_format") && body["response_format"]["type"] == "json_object") {
        return tutorDraft(lastText);
    }
    const Json& first = messages.front();
    // The instruction is matched as a prefix of the first message's text, so the rest of the
    // developer message may vary.
    if (first["role"] == "developer" && textOf(first["content"]).rfind(artPromptInstruction, 0) == 0) {
        return artPrompt(lastText, rewriteTemplate);
    }
    // Any list-form content counts as carrying a photo, whatever its parts are.
    bool hasPhoto = messages.back()["content"].is_array();
    return "This answer comes from the local stand-in backend (oxu-dev-backend), not from an AI model. You asked: \"" +
           shortened(lastText, 500) + "\"" + (hasPhoto ? " (with a photo)." : ".");
}

// With the template "Rewrite this: prompt_user" and the message 'Rewrite this: a cat Here this
// previous prompt: "a cat"', the lead-in is removed and "a cat" is returned. The other branches
// apply only when no lead-in is found.
std::string ChatResponder::requestedSubject(const std::string& messageText, const std::string& rewriteTemplate) {
    // The message is the template with its placeholder replaced by the request, the marker and
    // the previous prompt in double quotes.
    const auto marker = messageText.find(previousPromptMarker);
    // Without the marker, substr(0, npos) keeps the whole message as the request.
    std::string request = messageText.substr(0, marker);
    std::string previous;
    // The previous prompt is the text between the first and the last double quote after the
    // marker.
    if (marker != std::string::npos) {
        const std::string quoted = messageText.substr(marker + std::string(previousPromptMarker).size());
        const auto open = quoted.find('"');
        const auto close = quoted.rfind('"');
        if (open != std::string::npos && close != std::string::npos && close > open) previous = quoted.substr(open + 1, close - open - 1);
    }
    // The lead-in is the template's text before its placeholder. It is empty when no template is
    // known or when the template lacks the placeholder.
    const std::string placeholder = "prompt_user";
    const auto slot = rewriteTemplate.find(placeholder);
    const std::string leadIn = slot == std::string::npos ? std::string() : rewriteTemplate.substr(0, slot);
    if (!leadIn.empty() && request.rfind(leadIn, 0) == 0) {
        request = request.substr(leadIn.size());
    } else if (!previous.empty() && previous.size() < request.size() &&
               request.compare(request.size() - previous.size(), previous.size(), previous) == 0) {
        // A first request is its own previous prompt: the quoted text is the request alone.
        request = previous;
    } else if (const auto colon = request.find(": "); colon != std::string::npos) {
        // An instruction not known here ends in a lead-in such as "…prompt only: ".
        request = request.substr(colon + 2);
    }
    return trimmed(request);
}

// "Draw a tram at dawn!" becomes "a tram at dawn" once the verb and the trailing "!" are gone, and
// so the reply reads "A vivid, detailed digital painting of a tram at dawn, soft light, …".
std::string ChatResponder::artPrompt(const std::string& messageText, const std::string& rewriteTemplate) {
    std::string subject = shortened(withoutCommand(requestedSubject(messageText, rewriteTemplate)), 300);
    while (!subject.empty() && std::string(".!?").find(subject.back()) != std::string::npos) subject.pop_back();
    // "A tram at dawn" reads on as "… painting of a tram at dawn".
    for (const char* article : {"A ", "An ", "The "})
        if (subject.rfind(article, 0) == 0) subject[0] = char(std::tolower(static_cast<unsigned char>(subject[0])));
    // A request that reduces to nothing, such as a bare "Draw me a picture of", still gets a
    // subject.
    if (subject.empty()) subject = "a quiet landscape";
    return "A vivid, detailed digital painting of " + subject + ", soft light, rich colours, high detail";
}

// A single choice with index 0 and finish_reason "stop", with the request's model echoed back and
// a fixed id.
Json ChatResponder::completion(const std::string& content, const std::string& model) {
    return Json{{"id", "chatcmpl-local"},
                {"object", "chat.completion"},
                {"model", model},
                {"choices", Json::array({Json{{"index", 0},
                                              {"message", Json{{"role", "assistant"}, {"content", content}}},
                                              {"finish_reason", "stop"}}})}};
}
