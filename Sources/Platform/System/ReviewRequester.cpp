/*
 * Works out the review address from the settings, refuses any address that is not http or https
 * with a host, and hands the rest to the test opener or URLOpener.
 */
#include "ReviewRequester.h"

#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Foundation/StrictJson.h"
#include "Storage/UserDefaults.h"

#include "URLOpener.h"

ReviewRequester& ReviewRequester::shared() {
    static ReviewRequester instance;
    return instance;
}

ReviewRequester::ReviewRequester() = default;

void ReviewRequester::setUrlOpener(UrlOpener newOpener) { opener = std::move(newOpener); }

QUrl ReviewRequester::reviewURL() const {
    // A JSON string is used as it stands, even when it makes an invalid URL; isOpenable then
    // refuses it.
    if (const auto text = UserDefaults::shared().stringForKey(settingKey)) {
        try {
            const Json value = Json::parse(*text);
            if (value.is_string()) return QUrl(QString::fromStdString(value.get<std::string>()), QUrl::StrictMode);
        } catch (const std::exception&) {
        }
    }
    return QUrl(QString::fromLatin1(defaultReviewURL));
}

bool ReviewRequester::isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void ReviewRequester::requestReview(std::function<void(bool opened)> completion) {
    const QUrl url = reviewURL();
    // Posted through dispatchMain, so even a test opener that answers at once reports later.
    auto report = [completion](bool opened) {
        if (completion) dispatchMain([completion, opened] { completion(opened); });
    };
    if (!isOpenable(url)) {
        oxulog::warning("Review page not opened: the address is not http or https");
        report(false);
    } else if (opener) {
        report(opener(url));
    } else {
        // This path answers through URLOpener's callback.
        URLOpener::shared().open(url, [completion](const VoidResult& opened) {
            if (completion) completion(bool(opened));
        });
    }
}
