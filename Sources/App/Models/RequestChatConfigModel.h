#pragma once

#include "RequestModel.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct ImageURL {
    std::string url;

    static ImageURL fromJson(const Json& json);
    Json toJson() const;
};

// One part of a multi-part message: a "text" part or an "image_url" part.
struct MediaContent {
    std::string type;
    std::optional<std::string> text;
    std::optional<ImageURL> imageUrl;

    static MediaContent fromJson(const Json& json);
    Json toJson() const;
};

// A message's content: a bare text, or a list of parts. Written without any mark of the case.
class MessageContent {
public:
    static MessageContent text(std::string value) { return MessageContent(std::move(value)); }
    static MessageContent media(std::vector<MediaContent> parts) { return MessageContent(std::move(parts)); }

    bool isText() const { return value.index() == 0; }
    const std::string& textValue() const { return std::get<0>(value); }
    const std::vector<MediaContent>& mediaValue() const { return std::get<1>(value); }

    // A list of parts first, then a text; anything else is "Unknown type".
    static MessageContent fromJson(const Json& json);
    Json toJson() const;

private:
    explicit MessageContent(std::string t) : value(std::move(t)) {}
    explicit MessageContent(std::vector<MediaContent> p) : value(std::move(p)) {}
    std::variant<std::string, std::vector<MediaContent>> value;
};

struct RequestMultiTypeMessageModel {
    std::string role;
    MessageContent content;

    static RequestMultiTypeMessageModel fromJson(const Json& json);
    Json toJson() const;
};

// The multi-part chat-completion request (chat messages and the art-prompt rewrite).
struct RequestChatConfigModel {
    std::string model;
    std::optional<FormatType> response_format;
    std::vector<RequestMultiTypeMessageModel> messages;

    static RequestChatConfigModel fromJson(const Json& json);
    Json toJson() const;
    // Photos print as their length, never their data.
    std::string debugDescription() const;
};
