#pragma once

#include <string>

// A failure as a value: what went wrong (domain, code) and the text a user may see.
struct Error {
    std::string domain;
    int code = 0;
    std::string message;

    bool operator==(const Error&) const = default;
};
