#include "HttpClient.h"

#include "BodyDecoder.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

Error makeError(int code, std::string message) { return Error{HttpClient::errorDomain, code, std::move(message)}; }

void onMain(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
}

// The error Qt reports for an HTTP error status, as Qt maps one to the other; NoError for a status
// that is not an error. Statuses such as 404 or 500 are responses here, so a reply is an HTTP
// status only when its error is the one its status maps to: the same enum values also stand for
// failures that are not the server's answer (UnknownContentError is also what Qt reports for a
// body it cannot unpack, whatever the status).
QNetworkReply::NetworkError errorForHttpStatus(int status) {
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500) return QNetworkReply::UnknownServerError;
        if (status >= 400) return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

bool isHttpStatusError(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return false;
    const auto expected = errorForHttpStatus(status.toInt());
    return expected != QNetworkReply::NoError && reply->error() == expected;
}

Error transportError(QNetworkReply* reply) {
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return makeError(HttpClient::cannotConnectToHost, "Could not connect to the server.");
    case QNetworkReply::HostNotFoundError:
        return makeError(HttpClient::cannotFindHost, "A server with the specified hostname could not be found.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return makeError(HttpClient::networkConnectionLost, "The network connection was lost.");
    case QNetworkReply::TimeoutError:
        return makeError(HttpClient::timedOut, "The request timed out.");
    case QNetworkReply::SslHandshakeFailedError:
        return makeError(HttpClient::secureConnectionFailed,
                         "An SSL error has occurred and a secure connection to the server cannot be made.");
    case QNetworkReply::ProtocolUnknownError:
        return makeError(HttpClient::unsupportedURL, "unsupported URL");
    default:
        return makeError(HttpClient::unknown, reply->errorString().toStdString());
    }
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() && port(a) == port(b);
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { delete nam; }

HttpClient& HttpClient::shared() {
    static HttpClient* instance = new HttpClient;  // lives for the process, like its Qt objects
    return *instance;
}

QNetworkAccessManager* HttpClient::manager() {
    if (!nam) {
        nam = new QNetworkAccessManager;
        // Redirects stay on the same scheme family; a https→http downgrade is refused.
        nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return nam;
}

double HttpClient::effectiveTimeout(double requested) const {
    if (requested <= 0) requested = 60;
    return timeoutCap > 0 ? std::min(requested, timeoutCap) : requested;
}

rx::Single<HttpResponse> HttpClient::send(HttpRequest request) {
    return rx::Single<HttpResponse>([this, request](std::function<void(Result<HttpResponse>)> done) {
        return send(request, std::move(done));
    });
}

rx::Single<HttpResponse> HttpClient::get(std::string url, std::vector<std::pair<std::string, std::string>> headers) {
    return send(HttpRequest::get(std::move(url), std::move(headers)));
}

rx::Single<HttpResponse> HttpClient::post(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                                          std::string body) {
    return send(HttpRequest::post(std::move(url), std::move(headers), std::move(body)));
}

rx::Disposable HttpClient::send(HttpRequest request, std::function<void(Result<HttpResponse>)> done) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Exactly once, on the main thread, and never after a cancel.
    auto fired = std::make_shared<bool>(false);
    auto finish = [done = std::move(done), cancelled, fired](Result<HttpResponse> r) {
        onMain([done, cancelled, fired, r = std::move(r)] {
            if (*fired || *cancelled) return;
            *fired = true;
            done(r);
        });
    };
    auto abortHook = std::make_shared<std::function<void()>>();
    onMain([this, request = std::move(request), finish, cancelled, abortHook]() mutable {
        start(std::move(request), finish, cancelled, abortHook);
    });
    return rx::Disposable::create([cancelled, abortHook] {
        *cancelled = true;
        onMain([abortHook] {
            // Taken out first: the abort settles the call, which empties the hook.
            const auto abort = std::exchange(*abortHook, nullptr);
            if (abort) abort();
        });
    });
}

void HttpClient::start(HttpRequest request, std::function<void(Result<HttpResponse>)> done,
                       std::shared_ptr<std::atomic<bool>> cancelled, std::shared_ptr<std::function<void()>> abortHook) {
    if (*cancelled) return;
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (request.url.empty() || !url.isValid() || url.host().isEmpty()) {
        done(makeError(badURL, "unsupported URL"));
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        done(makeError(unsupportedURL, "unsupported URL"));
        return;
    }

    QNetworkRequest qreq(url);
    for (const auto& [name, value] : request.headers) {
        qreq.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    qreq.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    // Our own timer bounds the whole call; Qt's transfer timeout only watches inactivity.
    qreq.setTransferTimeout(0);
    // Asking for packed answers ourselves leaves them packed: Qt's own unpacking would hide a body
    // cut short (it passes on what it unpacked so far) and count only its own limits.
    if (request.header("Accept-Encoding").empty()) qreq.setRawHeader("Accept-Encoding", "gzip, deflate");
    const bool credentialed = request.carriesCredentials();
    if (credentialed) {
        // Qt would copy every header to the new address; each redirect is checked below instead.
        qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    }

    const QByteArray method = QByteArray::fromStdString(request.method);
    QNetworkReply* reply = nullptr;
    if (method == "GET") {
        reply = manager()->get(qreq);
    } else if (method == "POST") {
        reply = manager()->post(qreq, QByteArray::fromStdString(request.body));
    } else {
        reply = manager()->sendCustomRequest(qreq, method, QByteArray::fromStdString(request.body));
    }

    struct State {
        bool settled = false;
        std::string timeoutMessage;
    };
    auto state = std::make_shared<State>();
    QPointer<QNetworkReply> guard(reply);

    // A settled call lets go of its completion even while the caller keeps the call's handle
    // (the completion often holds that caller).
    auto settle = [state, done, reply, hook = std::weak_ptr(abortHook)](Result<HttpResponse> r) {
        if (state->settled) return;
        state->settled = true;
        if (auto pending = hook.lock()) *pending = nullptr;
        done(std::move(r));
        reply->deleteLater();
    };

    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [settle, reply] {
        settle(makeError(timedOut, "The request timed out."));
        reply->abort();
    });
    timer->start(static_cast<int>(effectiveTimeout(request.timeoutSeconds) * 1000.0));

    *abortHook = [guard, settle] {
        if (!guard) return;
        settle(makeError(HttpClient::cancelled, "cancelled"));
        guard->abort();
    };

    if (credentialed) {
        QObject::connect(reply, &QNetworkReply::redirected, reply, [settle, reply, url](const QUrl& target) {
            if (sameOrigin(url, url.resolved(target))) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            settle(makeError(redirectRefused,
                             "The server redirected the request to another address; it was not followed because the "
                             "request carries credentials."));
            reply->abort();
        });
    }

    // The body is unpacked as it arrives and the limit counts the unpacked bytes: a small packed
    // answer may unpack to far more than its Content-Length says.
    const std::size_t limit = request.maxBodyBytes;
    struct Download {
        QByteArray body;
        std::unique_ptr<BodyDecoder> decoder;
    };
    auto download = std::make_shared<Download>();
    auto readBody = [settle, reply, download, limit]() -> bool {
        if (!download->decoder) download->decoder = std::make_unique<BodyDecoder>(reply->rawHeader("Content-Encoding"));
        if (!download->decoder->append(reply->readAll(), download->body, limit)) {
            settle(makeError(cannotDecodeContentData, "The answer could not be unpacked."));
            return false;
        }
        if (limit == 0 || static_cast<std::size_t>(download->body.size()) <= limit) return true;
        settle(makeError(dataLengthExceedsMaximum, "The response exceeded the maximum size."));
        return false;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, readBody] {
        if (state->settled) return;
        if (!readBody()) reply->abort();
    });

    // TLS errors are never ignored: the reply fails with SslHandshakeFailedError.
    QObject::connect(reply, &QNetworkReply::finished, reply, [settle, reply, download, readBody] {
        if (reply->error() != QNetworkReply::NoError && !isHttpStatusError(reply)) {
            settle(transportError(reply));
            return;
        }
        if (!readBody()) return;
        if (!download->decoder->complete()) {
            settle(makeError(cannotDecodeContentData, "The answer could not be unpacked."));
            return;
        }
        HttpResponse response;
        response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto& pair : reply->rawHeaderPairs()) {
            response.headers.emplace_back(pair.first.toStdString(), pair.second.toStdString());
        }
        response.body = download->body.toStdString();
        settle(std::move(response));
    });
}
