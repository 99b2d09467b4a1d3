#pragma once

#include <QUrl>

#include <functional>
#include <string>

// The store's review request. A phone asks its store for an in-app review sheet; on the desktop
// the request opens the product's write-review page in the browser. The page's address is the
// setting "reviewURL" (a JSON text in the settings file), else defaultReviewURL. Like every
// address the app opens, it must be http or https with a host; anything else opens nothing.
class ReviewRequester {
public:
    static inline const std::string settingKey = "reviewURL";
    static inline const char* defaultReviewURL = "https://oxu.app/review?action=write-review";

    // Stands in for the desktop (tests): reports whether the address opened.
    using UrlOpener = std::function<bool(const QUrl& url)>;

    static ReviewRequester& shared();
    ReviewRequester();

    // Tests replace the desktop hand-off (URLOpener's); an empty opener restores it.
    void setUrlOpener(UrlOpener opener);

    // The configured address, or the default when the setting is missing or not a JSON text.
    QUrl reviewURL() const;
    static bool isOpenable(const QUrl& url);

    // Opens the write-review page. completion (optional) gets whether it opened, always later
    // on the main queue, once the desktop's opener has answered. A refused address opens
    // nothing and reports false.
    void requestReview(std::function<void(bool opened)> completion = {});

private:
    UrlOpener opener;
};
