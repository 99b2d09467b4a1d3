#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "Reactive/Single.h"

#include <QObject>

class QNetworkAccessManager;

// Sends requests over QNetworkAccessManager. Every call completes exactly once on the Qt main
// thread, with a response (any status) or an error, within the request's timeout. Only http and
// https are sent; TLS is always verified. A request that carries credentials follows redirects
// only within its own scheme, host and port; any other redirect fails it with redirectRefused. Disposing the subscription cancels the request and
// nothing is delivered afterwards. Packed answers (gzip, deflate) are unpacked here: the size limit
// counts unpacked bytes, and a body that is broken or cut short fails with cannotDecodeContentData.
class HttpClient {
public:
    // Error codes (domain errorDomain), after the conventions callers already know.
    static constexpr const char* errorDomain = "NSURLErrorDomain";
    enum Code {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        dataLengthExceedsMaximum = -1103,
        cannotDecodeContentData = -1016,
        cannotParseResponse = -1017,
        redirectRefused = -1010,
        secureConnectionFailed = -1200,
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient& shared();

    rx::Single<HttpResponse> send(HttpRequest request);
    rx::Single<HttpResponse> get(std::string url, std::vector<std::pair<std::string, std::string>> headers = {});
    rx::Single<HttpResponse> post(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                                  std::string body);
    // Callback form of send; returns the handle that cancels it.
    rx::Disposable send(HttpRequest request, std::function<void(Result<HttpResponse>)> done);

    // Requests made after this use the given timeout instead of the request's own when it is
    // shorter (tests shorten the 60 s of the app's requests).
    void setTimeoutCap(double seconds) { timeoutCap = seconds; }
    double effectiveTimeout(double requested) const;

private:
    void start(HttpRequest request, std::function<void(Result<HttpResponse>)> done,
               std::shared_ptr<std::atomic<bool>> cancelled, std::shared_ptr<std::function<void()>> abortHook);
    QNetworkAccessManager* manager();

    QNetworkAccessManager* nam = nullptr;
    double timeoutCap = 0;
};
