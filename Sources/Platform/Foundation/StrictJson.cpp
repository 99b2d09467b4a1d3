/*
 * Implements the strict accessors: each checks one JSON type exactly and throws JsonDecodeError
 * with a "key: problem" message otherwise. member() is the shared first step, rejecting a
 * non-object parent, a missing key and a null; the typed getters apply asString, asInt64,
 * asBoolean or requireObject to its result. parse() turns a syntax error into the same exception,
 * and decodeError() wraps a caught message into the app's Error.
 */
#include "StrictJson.h"

namespace strictjson {

namespace {
[[noreturn]] void fail(std::string_view what, std::string_view problem) {
    throw JsonDecodeError(std::string(what) + ": " + std::string(problem));
}
}  // namespace

// Null is treated like absence here, so a required key is never satisfied by null; optionalString
// accepts both instead.
const Json& member(const Json& object, std::string_view key) {
    if (!object.is_object()) fail(key, "expected an enclosing object");
    auto it = object.find(std::string(key));
    if (it == object.end()) fail(key, "missing key");
    if (it->is_null()) fail(key, "null value");
    return *it;
}

std::string asString(const Json& value, std::string_view what) {
    if (!value.is_string()) fail(what, "expected a string");
    return value.get<std::string>();
}

std::int64_t asInt64(const Json& value, std::string_view what) {
    // nlohmann stores non-negative integers as unsigned; a value above INT64_MAX, such as
    // 9223372036854775808, is refused instead of wrapping negative.
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) fail(what, "integer out of range");
        return static_cast<std::int64_t>(v);
    }
    // is_number_integer is false for floating-point values, so both 5.5 and 5.0 are refused.
    if (!value.is_number_integer()) fail(what, "expected an integer");
    return value.get<std::int64_t>();
}

bool asBoolean(const Json& value, std::string_view what) {
    if (!value.is_boolean()) fail(what, "expected a Boolean");
    return value.get<bool>();
}

void requireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) fail(what, "expected an object");
}

std::string string(const Json& object, std::string_view key) { return asString(member(object, key), key); }
std::int64_t int64(const Json& object, std::string_view key) { return asInt64(member(object, key), key); }
bool boolean(const Json& object, std::string_view key) { return asBoolean(member(object, key), key); }

// Integers pass too, converted by get<double>, so integers beyond 2^53 may lose precision.
double number(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_number()) fail(key, "expected a number");
    return value.get<double>();
}

const Json& object(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    requireObject(value, key);
    return value;
}

const Json& array(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_array()) fail(key, "expected an array");
    return value;
}

std::optional<std::string> optionalString(const Json& object, std::string_view key) {
    if (!object.is_object()) fail(key, "expected an enclosing object");
    auto it = object.find(std::string(key));
    // Unlike member(), a missing or null key is not an error here, but a present value that is not
    // a string is.
    if (it == object.end() || it->is_null()) return std::nullopt;
    return asString(*it, key);
}

Json parse(std::string_view text) {
    // With allow_exceptions false, a syntax error yields a discarded value instead of nlohmann's
    // parse_error, so every failure surfaces as a JsonDecodeError.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) throw JsonDecodeError("the data is not valid JSON");
    return value;
}

Error decodeError(const std::string& what) {
    // Every decoding failure gets the same domain and code; only the detail in parentheses
    // differs.
    return Error{"JSONDecoding", 4864, "The data couldn't be read because it isn't in the correct format. (" + what + ")"};
}

}  // namespace strictjson
