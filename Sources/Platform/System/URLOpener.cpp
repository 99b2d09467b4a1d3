#include "URLOpener.h"

#include <QDesktopServices>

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
    // The store's review and product pages.
    return scheme == QLatin1String("itms-apps") || scheme == QLatin1String("itms-appss");
}

bool URLOpener::open(const QUrl& url) {
    if (!isAllowed(url) || !handler) return false;
    return handler(url);
}
