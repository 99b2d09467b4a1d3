#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens addresses outside the app: only http and https with a host, mailto (carrying only its
// to, cc, subject and body fields), and the store's product and write-review pages; anything else
// is refused.
class URLOpener {
public:
    using Handler = std::function<bool(const QUrl&)>;

    static URLOpener& shared();

    static bool isAllowed(const QUrl& url);
    // What an allowed address is opened as: a mailto: loses every field but to, cc, subject and
    // body; other addresses stay as they are.
    static QUrl handedOn(const QUrl& url);
    // Returns whether the address was handed on.
    bool open(const QUrl& url);
    // Where allowed addresses go: the desktop's handler by default; tests record instead.
    void setHandler(Handler handler);

private:
    URLOpener();
    Handler handler;
};
