#pragma once

#include "Foundation/Result.h"
#include "Foundation/StrictJson.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What arrived for a request that reached a server: status, headers in arrival order and body.
// A status such as 401 or 500 is a response, not an error.
struct HttpResponse {
    int statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(std::string_view name) const;
    // The body as JSON; fragments (a bare string or number) are allowed. An empty body is an
    // error except for 204 and 205, which read as null.
    Result<Json> json() const;
};

// The outcome of a JSON request as the app's reply readers see it: the response when one
// arrived, and either the parsed value or the failure (transport or parse).
struct JsonResponse {
    std::optional<HttpResponse> response;
    Result<Json> value;

    static JsonResponse from(const Result<HttpResponse>& result);
    std::optional<int> statusCode() const {
        return response ? std::optional<int>(response->statusCode) : std::nullopt;
    }
};

// The same for a raw reply: the body bytes are the value.
struct DataResponse {
    std::optional<HttpResponse> response;
    Result<std::string> value;

    static DataResponse from(const Result<HttpResponse>& result);
    std::optional<int> statusCode() const {
        return response ? std::optional<int>(response->statusCode) : std::nullopt;
    }
};
