#pragma once

#include <optional>
#include <string>

// The last service error as the error popup shows it.
struct ErrorModel {
    std::string message;
    std::string statusCode;
};

// The app-wide last service error; main thread only.
extern std::optional<ErrorModel> lastAPIError;
