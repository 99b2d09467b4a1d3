#pragma once

#include "Result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Member order is kept as written, so encoded records list their keys in declared order.
using Json = nlohmann::ordered_json;

// Strict decoding: every listed key is required, types are exact (a Boolean never from 1, an
// integer never from a string or 5.5), extra keys are ignored. Decoders throw JsonDecodeError
// internally; decodeJson/decodeJsonText turn that into a Result at the boundary.
class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace strictjson {

const Json& member(const Json& object, std::string_view key);
std::string string(const Json& object, std::string_view key);
std::int64_t int64(const Json& object, std::string_view key);
bool boolean(const Json& object, std::string_view key);
double number(const Json& object, std::string_view key);
const Json& object(const Json& object, std::string_view key);
const Json& array(const Json& object, std::string_view key);

// An optional member: absent or null is nullopt, anything but a string is an error.
std::optional<std::string> optionalString(const Json& object, std::string_view key);

std::string asString(const Json& value, std::string_view what);
std::int64_t asInt64(const Json& value, std::string_view what);
bool asBoolean(const Json& value, std::string_view what);
void requireObject(const Json& value, std::string_view what);

template <class T>
std::vector<T> list(const Json& value, std::string_view what) {
    if (!value.is_array()) throw JsonDecodeError(std::string(what) + ": expected an array");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) out.push_back(T::fromJson(element));
    return out;
}

template <class T>
std::vector<T> list(const Json& object, std::string_view key, int) {
    return list<T>(member(object, key), key);
}

template <class T>
Json toJsonArray(const std::vector<T>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}

// Parses text; a syntax error is a JsonDecodeError. Fragments (a bare true, "text", 5) allowed.
Json parse(std::string_view text);

Error decodeError(const std::string& what);

}  // namespace strictjson

// Decodes a T (with a static T::fromJson(const Json&)) from a JSON value or text.
template <class T>
Result<T> decodeJson(const Json& value) {
    try {
        return T::fromJson(value);
    } catch (const std::exception& e) {
        return strictjson::decodeError(e.what());
    }
}

template <class T>
Result<T> decodeJsonText(std::string_view text) {
    try {
        return T::fromJson(strictjson::parse(text));
    } catch (const std::exception& e) {
        return strictjson::decodeError(e.what());
    }
}
