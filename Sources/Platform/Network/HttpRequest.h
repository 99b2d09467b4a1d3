#pragma once

#include <string>
#include <utility>
#include <vector>

// One hand-made request: headers are sent in the order given.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 60;
    // A reply body larger than this fails the call (0: no limit).
    std::size_t maxBodyBytes = 0;

    static HttpRequest get(std::string url, std::vector<std::pair<std::string, std::string>> headers = {}) {
        HttpRequest r;
        r.url = std::move(url);
        r.headers = std::move(headers);
        return r;
    }
    static HttpRequest post(std::string url, std::vector<std::pair<std::string, std::string>> headers, std::string body) {
        HttpRequest r;
        r.method = "POST";
        r.url = std::move(url);
        r.headers = std::move(headers);
        r.body = std::move(body);
        return r;
    }

    // The value of the first header with this name (case-insensitive), or "".
    std::string header(std::string_view name) const;
    // Whether a header may identify or authorise the sender: anything but the plain content
    // headers (Content-Type, Accept, Accept-Language, User-Agent) counts.
    bool carriesCredentials() const;
};
