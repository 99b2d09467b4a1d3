#include "URLOpener.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// The mail fields a mailto: address may carry; any other header (attach, bcc, from, …) is dropped.
bool isKeptMailField(const QString& name) {
    const QString key = name.toLower();
    return key == QLatin1String("to") || key == QLatin1String("cc") || key == QLatin1String("subject") ||
           key == QLatin1String("body");
}

// The store's product page, and its write-review page: <scheme>://<host>/[<cc>/]app/[<name>/]id<digits>
// with no query or "action=write-review".
bool isStoreAddress(const QUrl& url) {
    static const QRegularExpression path(QStringLiteral("^/(?:[a-z]{2}/)?app/(?:[a-z0-9-]+/)?id[0-9]{1,12}$"));
    static const QRegularExpression host(QStringLiteral("^[a-z0-9-]+(?:\\.[a-z0-9-]+)+$"));
    if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasFragment()) return false;
    if (!host.match(url.host()).hasMatch() || !path.match(url.path()).hasMatch()) return false;
    return !url.hasQuery() || url.query() == QLatin1String("action=write-review");
}

}  // namespace

URLOpener& URLOpener::shared() {
    static URLOpener opener;
    return opener;
}

URLOpener::URLOpener() : handler([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

void URLOpener::setHandler(Handler value) { handler = std::move(value); }

bool URLOpener::isAllowed(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto")) return true;
    if (scheme == QLatin1String("itms-apps") || scheme == QLatin1String("itms-appss")) return isStoreAddress(url);
    return false;
}

QUrl URLOpener::handedOn(const QUrl& url) {
    if (url.scheme().toLower() != QLatin1String("mailto") || !url.hasQuery()) return url;
    QUrlQuery kept;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        if (isKeptMailField(QUrl::fromPercentEncoding(name.toUtf8()))) kept.addQueryItem(name, value);
    }
    QUrl result = url;
    result.setFragment(QString());
    result.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return result;
}

VoidResult URLOpener::open(const QUrl& url) {
    if (!isAllowed(url)) return Error{errorDomain, int(Failure::refused), "The app does not open this kind of address."};
    if (!handler || !handler(handedOn(url)))
        return Error{errorDomain, int(Failure::notOpened), "No program on this computer could open the address."};
    return Unit{};
}

bool URLOpener::isFailure(const Error& error, Failure failure) {
    return error.domain == errorDomain && error.code == int(failure);
}
