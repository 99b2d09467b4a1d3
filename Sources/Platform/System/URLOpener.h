#pragma once

#include "Foundation/Result.h"

#include <QString>
#include <QUrl>

#include <functional>

// Opens addresses outside the app: only http and https with a host, mailto (carrying only its
// to, cc, subject and body fields), and the store's product and write-review pages; anything else
// is refused.
//
// On the desktop an address goes to xdg-open, run as a watched process with the address as its
// one argument. Its exit status is the answer: 0 is opened, anything else (3: nothing handles
// the address) or a missing xdg-open is not opened. An opener still running after
// openerGraceSeconds has started a program in the foreground, which counts as opened. A mailto:
// address is handed on only when the desktop names a mail program for it.
class URLOpener {
public:
    // Whether a stand-in for the desktop took the address.
    using Handler = std::function<bool(const QUrl&)>;
    // The outcome of one open: nothing, or the error the caller shows.
    using Completion = std::function<void(const VoidResult& result)>;
    using MailHandlerCheck = std::function<bool()>;
    // The codes of the errors open reports.
    enum class Failure { refused = 1, notOpened = 2 };
    static inline const std::string errorDomain = "URLOpener";
    static constexpr double openerGraceSeconds = 5;

    static URLOpener& shared();

    static bool isAllowed(const QUrl& url);
    // What an allowed address is opened as: a mailto: loses every field but to, cc, subject and
    // body; other addresses stay as they are.
    static QUrl handedOn(const QUrl& url);
    // Hands the address on. completion (optional) hears the outcome later on the main queue, never
    // within this call: a refused address, or one that no program on the desktop took (no
    // browser, no mail program), is an error the caller shows.
    void open(const QUrl& url, Completion completion = {});
    static bool isFailure(const Error& error, Failure failure);
    // Where allowed addresses go: the desktop's opener by default (none); tests record instead.
    void setHandler(Handler handler);

    // Whether the desktop names a program for mailto: addresses (xdg-mime); none or no answer: false.
    static bool hasMailHandler();
    // Replaces that check (none: ask the desktop again). Tests answer for it.
    static void setMailHandlerCheck(MailHandlerCheck check);

private:
    URLOpener() = default;
    Handler handler;
};
