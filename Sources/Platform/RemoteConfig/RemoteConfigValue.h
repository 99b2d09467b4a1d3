#pragma once

#include <string>

// One configuration value as the configuration service delivers it: a text, read as data
// (its bytes), a Boolean, a string or a number. A missing key is the empty value: empty data,
// false, "" and 0.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    explicit RemoteConfigValue(std::string text) : text(std::move(text)) {}

    const std::string& dataValue() const { return text; }
    const std::string& stringValue() const { return text; }
    // "true", "yes", "on" or "1" (any case) are true; everything else is false.
    bool boolValue() const;
    // The text as a decimal number; 0 when it is not one.
    double numberValue() const;

private:
    std::string text;
};
