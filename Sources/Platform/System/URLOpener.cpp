#include "URLOpener.h"

#include "Dispatch/Schedulers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrlQuery>

#include <memory>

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

URLOpener::MailHandlerCheck& mailHandlerCheck() {
    static URLOpener::MailHandlerCheck check;
    return check;
}

// Asks the desktop which program handles mailto: (xdg-mime); none or no answer: false.
bool desktopHasMailHandler() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

// Runs xdg-open on the address and watches it without waiting: done hears once whether it opened.
void openOnDesktop(const QUrl& url, std::function<void(bool opened)> done) {
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 && !URLOpener::hasMailHandler()) {
        done(false);
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        done(false);
        return;
    }
    auto* process = new QProcess;
    process->setProgram(program);
    // One argument, never through a shell; fully encoded, so it is plain ASCII and starts with the scheme.
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done = std::move(done)](bool opened) {
        if (*answered) return;
        *answered = true;
        done(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A crash or a lost pipe still ends in finished; only a start that failed ends here.
        if (error != QProcess::FailedToStart) return;
        answer(false);
        process->deleteLater();
    });
    // Still running: the opener waits on the program it started, which is left to run.
    dispatchMainAfter(URLOpener::openerGraceSeconds, process, [answer] { answer(true); });
    process->start();
}

}  // namespace

URLOpener& URLOpener::shared() {
    static URLOpener opener;
    return opener;
}

bool URLOpener::hasMailHandler() { return mailHandlerCheck() ? mailHandlerCheck()() : desktopHasMailHandler(); }

void URLOpener::setMailHandlerCheck(MailHandlerCheck check) { mailHandlerCheck() = std::move(check); }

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

void URLOpener::open(const QUrl& url, Completion completion) {
    // Every outcome reaches the caller on a later turn of the main queue.
    auto report = [completion = std::move(completion)](VoidResult result) {
        if (completion) dispatchMain([completion, result] { completion(result); });
    };
    auto reportOpened = [report](bool opened) {
        if (opened) report(Unit{});
        else report(Error{errorDomain, int(Failure::notOpened), "No program on this computer could open the address."});
    };
    if (!isAllowed(url)) {
        report(Error{errorDomain, int(Failure::refused), "The app does not open this kind of address."});
        return;
    }
    if (handler) reportOpened(handler(handedOn(url)));
    else openOnDesktop(handedOn(url), reportOpened);
}

bool URLOpener::isFailure(const Error& error, Failure failure) {
    return error.domain == errorDomain && error.code == int(failure);
}
