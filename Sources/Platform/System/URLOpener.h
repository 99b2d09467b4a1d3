#pragma once

#include "Foundation/Result.h"

#include <QString>
#include <QUrl>

#include <functional>

// Opens addresses outside the app: only http and https with a host, mailto (carrying only its
// to, cc, subject and body fields), and the store's product and write-review pages; anything else
// is refused.
class URLOpener {
public:
    // Whether the desktop took the address.
    using Handler = std::function<bool(const QUrl&)>;
    // The codes of the errors open reports.
    enum class Failure { refused = 1, notOpened = 2 };
    static inline const std::string errorDomain = "URLOpener";

    static URLOpener& shared();

    static bool isAllowed(const QUrl& url);
    // What an allowed address is opened as: a mailto: loses every field but to, cc, subject and
    // body; other addresses stay as they are.
    static QUrl handedOn(const QUrl& url);
    // Hands the address on. A refused address, or one that no program on the desktop took (no
    // browser, no mail program), is an error the caller shows.
    [[nodiscard]] VoidResult open(const QUrl& url);
    static bool isFailure(const Error& error, Failure failure);
    // Where allowed addresses go: the desktop's handler by default; tests record instead.
    void setHandler(Handler handler);

private:
    URLOpener();
    Handler handler;
};
