/*
 * Serialises the multi-part chat request: a model name, an optional reply format and messages
 * whose content is either a bare string or an array of text and image parts. MessageContent
 * decides the case from the JSON value's own type and writes it back unmarked, so a text content
 * returns as a string and a parts content as an array. Optional members are omitted on output when
 * absent, and treated as absent on input when missing or null. debugDescription prints texts
 * inline but images only as their URL length.
 */
#include "RequestChatConfigModel.h"

ImageURL ImageURL::fromJson(const Json& json) {
    strictjson::requireObject(json, "ImageURL");
    return ImageURL{strictjson::string(json, "url")};
}

Json ImageURL::toJson() const { return Json{{"url", url}}; }

MediaContent MediaContent::fromJson(const Json& json) {
    strictjson::requireObject(json, "MediaContent");
    MediaContent m;
    m.type = strictjson::string(json, "type");
    m.text = strictjson::optionalString(json, "text");
    if (json.contains("image_url") && !json["image_url"].is_null()) m.imageUrl = ImageURL::fromJson(json["image_url"]);
    return m;
}

Json MediaContent::toJson() const {
    Json json = Json::object();
    json["type"] = type;
    if (text) json["text"] = *text;
    if (imageUrl) json["image_url"] = imageUrl->toJson();
    return json;
}

MessageContent MessageContent::fromJson(const Json& json) {
    // An array is tried as parts first; a JsonDecodeError there is swallowed, and since an array
    // is not a string the call then ends in the Unknown type error.
    if (json.is_array()) {
        try {
            return media(strictjson::list<MediaContent>(json, "content"));
        } catch (const JsonDecodeError&) {
        }
    }
    if (json.is_string()) return text(json.get<std::string>());
    throw JsonDecodeError("MessageContent: Unknown type");
}

Json MessageContent::toJson() const {
    if (isText()) return textValue();
    return strictjson::toJsonArray(mediaValue());
}

RequestMultiTypeMessageModel RequestMultiTypeMessageModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RequestMultiTypeMessageModel");
    return RequestMultiTypeMessageModel{strictjson::string(json, "role"),
                                        MessageContent::fromJson(strictjson::member(json, "content"))};
}

Json RequestMultiTypeMessageModel::toJson() const {
    Json json = Json::object();
    json["role"] = role;
    json["content"] = content.toJson();
    return json;
}

RequestChatConfigModel RequestChatConfigModel::fromJson(const Json& json) {
    strictjson::requireObject(json, "RequestChatConfigModel");
    RequestChatConfigModel r;
    r.model = strictjson::string(json, "model");
    if (json.contains("response_format") && !json["response_format"].is_null()) {
        r.response_format = FormatType::fromJson(json["response_format"]);
    }
    r.messages = strictjson::list<RequestMultiTypeMessageModel>(json, "messages", 0);
    return r;
}

Json RequestChatConfigModel::toJson() const {
    Json json = Json::object();
    json["model"] = model;
    if (response_format) json["response_format"] = response_format->toJson();
    json["messages"] = strictjson::toJsonArray(messages);
    return json;
}

std::string RequestChatConfigModel::debugDescription() const {
    std::string out = "RequestChatConfigModel(model: \"" + model + "\", messages: [";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        // Messages are separated by commas and labelled with their role, e.g. user: "hi",
        // assistant: [text "x"][image 120 chars].
        out += (i ? ", " : "") + m.role + ": ";
        if (m.content.isText()) {
            out += "\"" + m.content.textValue() + "\"";
            continue;
        }
        for (const auto& part : m.content.mediaValue()) {
            if (part.text) out += "[text \"" + *part.text + "\"]";
            if (part.imageUrl) out += "[image " + std::to_string(part.imageUrl->url.size()) + " chars]";
        }
    }
    return out + "])";
}
