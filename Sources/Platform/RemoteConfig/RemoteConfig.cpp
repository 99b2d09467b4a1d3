/*
 * Keeps two configuration documents: the last fetched one and the active one that readers see,
 * each cached as a JSON file under the cache directory. The constructor reloads both, setting
 * unusable files aside and falling back to the shipped defaults for the active document. fetch
 * downloads a document, or reads the defaults when no URL is set, validates it and stores it as
 * fetched; activate then copies it into active and persists it. Registering listeners starts a
 * long-poll watch loop that sends the known version, backs off on errors and stores newer
 * documents as fetched. Document state sits under the mutex, while listeners and watch state are
 * touched without it.
 */
#include "RemoteConfig.h"

#include "Dispatch/Clock.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/AppPaths.h"
#include "Foundation/PrivateFiles.h"
#include "Foundation/Log.h"
#include "Foundation/LogText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrlQuery>

#include <algorithm>

namespace {
// fetched.json wraps the document with its fetch time; active.json holds the document alone.
const QString fetchedFile = QStringLiteral("fetched.json");
const QString activeFile = QStringLiteral("active.json");

// A kept document that cannot be used is moved beside its name, never silently dropped.
void keepAside(const QString& path, const std::string& why) {
    // The UTC timestamp suffix gives each set-aside copy its own name beside the original.
    const QString aside = path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path, aside)) {
        oxulog::warning("RemoteConfig: unusable cached document (" + oxulog::clipped(why, 200) + ") kept as " + aside.toStdString());
    } else {
        oxulog::warning("RemoteConfig: unusable cached document " + path.toStdString() + " (" + oxulog::clipped(why, 200) + ")");
    }
}

// The kept file's JSON; a file that is there but unreadable, oversized or not JSON is kept aside.
std::optional<Json> readJsonFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    // Kept files may be up to twice the download limit; anything larger is set aside without being
    // read.
    if (file.size() > RemoteConfig::maximumDocumentBytes * 2) {
        keepAside(path, "too large");
        return std::nullopt;
    }
    // A file that exists but cannot be opened is left in place and simply not used.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    // The non-throwing parse: bad input yields a discarded value instead of an exception.
    Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded()) {
        keepAside(path, "not JSON");
        return std::nullopt;
    }
    return json;
}

// The documents may hold service credentials: owner-only, replaced atomically.
void writeJsonFile(const QString& path, const Json& json) {
    // QSaveFile writes a temporary file in the target folder and renames it on commit, so the
    // folder must exist first; a failed commit leaves the previous file intact.
    privatefiles::makeFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = json.dump();
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) oxulog::warning("RemoteConfig: cannot write " + path.toStdString());
}

// Every error raised here shares this domain and code; only the message differs.
Error networkError(const std::string& message) { return Error{"RemoteConfig", 1, message}; }
}  // namespace

RemoteConfig& RemoteConfig::shared() {
    // Built once on first use and never deleted. An unset OXU_CONFIG_URL leaves the URL empty,
    // which makes fetch read the shipped defaults.
    static RemoteConfig* instance = [] {
        Options options;
        options.url = qEnvironmentVariable("OXU_CONFIG_URL");
        options.cacheDirectory = QDir(apppaths::cacheDir()).filePath(QStringLiteral("remote-config"));
        return new RemoteConfig(options);
    }();
    return *instance;
}

RemoteConfig::RemoteConfig(Options opts, QObject* parent) : QObject(parent), options(std::move(opts)) {
    const QDir cache(options.cacheDirectory);
    const QString fetchedPath = cache.filePath(fetchedFile);
    if (auto stored = readJsonFile(fetchedPath)) {
        // Only an object with a numeric fetchedAt counts as a fetched document; any other file is
        // given a null document and is set aside when fromJson rejects it.
        const bool timed = stored->is_object() && stored->contains("fetchedAt") && (*stored)["fetchedAt"].is_number();
        auto document = RemoteConfigDocument::fromJson(timed ? stored->value("document", Json()) : Json());
        if (document) {
            fetched = document.value();
            fetchedAt = (*stored)["fetchedAt"].get<double>();
        } else {
            keepAside(fetchedPath, timed ? document.error().message : "not a fetched document");
        }
    }
    bool haveActive = false;
    const QString activePath = cache.filePath(activeFile);
    if (auto stored = readJsonFile(activePath)) {
        if (auto document = RemoteConfigDocument::fromJson(*stored)) {
            active = document.value();
            haveActive = true;
        } else {
            keepAside(activePath, document.error().message);
        }
    }
    // With no usable active.json, the defaults become active; if those are unreadable too, active
    // keeps its default-constructed value.
    if (!haveActive) {
        if (auto defaults = readDefaults()) active = *defaults;
    }
    // Parented to this object, so it is deleted along with it.
    network = new QNetworkAccessManager(this);
}

RemoteConfig::~RemoteConfig() {
    *alive = false;
    pendingWatch.dispose();
}

void RemoteConfig::setConfigSettings(const RemoteConfigSettings& newSettings) {
    std::lock_guard lock(mutex);
    settings = newSettings;
}

RemoteConfigSettings RemoteConfig::configSettings() const {
    std::lock_guard lock(mutex);
    return settings;
}

std::optional<RemoteConfigDocument> RemoteConfig::readDefaults() const {
    QFile file(options.defaultsPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reading one byte past the limit tells an oversize file apart from one exactly at the limit
    // without reading all of it.
    const QByteArray bytes = file.read(maximumDocumentBytes + 1);
    auto document = bytes.size() > maximumDocumentBytes
                        ? Result<RemoteConfigDocument>(networkError("the default document is too large"))
                        : RemoteConfigDocument::parse(std::string_view(bytes.constData(), bytes.size()));
    if (!document) {
        oxulog::warning("RemoteConfig: default document unreadable: " + document.error().message);
        return std::nullopt;
    }
    return document.value();
}

void RemoteConfig::setDocumentCheck(DocumentCheck newCheck) {
    bool activeFailed = false;
    bool fetchedFailed = false;
    std::optional<Error> why;
    {
        std::lock_guard lock(mutex);
        documentCheck = std::move(newCheck);
        // An empty check only clears validation; the held documents are left as they are.
        if (!documentCheck) return;
        if (fetched) {
            if (auto e = documentCheck(*fetched)) {
                fetchedFailed = true;
                why = e;
                fetched.reset();
                // Resetting fetchedAt keeps the next fetch from treating the dropped document as
                // fresh.
                fetchedAt = 0;
            }
        }
        if (auto e = documentCheck(active)) {
            activeFailed = true;
            why = e;
        }
    }
    // File moves happen outside the lock. When both documents fail, why holds the active
    // document's error, and that message is logged for both files.
    const QDir cache(options.cacheDirectory);
    if (fetchedFailed && QFile::exists(cache.filePath(fetchedFile))) keepAside(cache.filePath(fetchedFile), why->message);
    if (!activeFailed) return;
    if (QFile::exists(cache.filePath(activeFile))) keepAside(cache.filePath(activeFile), why->message);
    auto defaults = readDefaults();
    if (!defaults) return;
    std::lock_guard lock(mutex);
    active = *defaults;
}

std::optional<Error> RemoteConfig::check(const RemoteConfigDocument& document) const {
    DocumentCheck current;
    {
        std::lock_guard lock(mutex);
        current = documentCheck;
    }
    // The check is copied under the lock and run without it, so the mutex is not held while it
    // works.
    return current ? current(document) : std::nullopt;
}

std::optional<Error> RemoteConfig::checkUrl() const {
    const QUrl url(options.url);
    const QString scheme = url.scheme().toLower();
    // The scheme comparison ignores case; a URL without a host, such as a file path, is refused.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return networkError("unsupported configuration URL: only http and https are allowed");
    return std::nullopt;
}

QNetworkReply* RemoteConfig::get(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Follows redirects only when they do not downgrade from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // total is -1 while unknown, so max lets either the bytes received or an announced size
        // above the limit abort the download; the property records why the reply ended.
        if (std::max(received, total) <= maximumDocumentBytes) return;
        reply->setProperty("tooLarge", true);
        reply->abort();
    });
    return reply;
}

Result<RemoteConfigDocument> RemoteConfig::readReply(QNetworkReply* reply) const {
    // Checked first because the abort above also sets a network error, which would otherwise hide
    // the size reason.
    if (reply->property("tooLarge").toBool()) return networkError("configuration fetch failed: the document is too large");
    if (reply->error() != QNetworkReply::NoError)
        return networkError("configuration fetch failed: " + reply->errorString().toStdString());
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only 200 is accepted here; 304 and other 2xx codes count as failures.
    if (code != 200) return networkError("configuration fetch failed: HTTP " + std::to_string(code));
    const QByteArray body = reply->read(maximumDocumentBytes + 1);
    if (body.size() > maximumDocumentBytes) return networkError("configuration fetch failed: the document is too large");
    auto document = RemoteConfigDocument::parse(std::string_view(body.constData(), body.size()));
    if (!document) return document;
    if (auto error = check(document.value())) return *error;
    return document;
}

// The configured minimum interval serves as how old a cached fetch may be.
void RemoteConfig::fetch(FetchCompletion completion) { fetch(configSettings().minimumFetchInterval, std::move(completion)); }

void RemoteConfig::fetch(double expirationDuration, FetchCompletion completion) {
    // The status is recorded under the lock and the completion runs after it is released.
    auto finish = [this, completion](RemoteConfigFetchStatus result, std::optional<Error> error) {
        {
            std::lock_guard lock(mutex);
            status = result;
        }
        if (completion) completion(result, std::move(error));
    };
    if (options.url.isEmpty()) {
        // No service: the shipped defaults are what there is to fetch.
        QFile file(options.defaultsPath);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        auto document = RemoteConfigDocument::parse(std::string_view(bytes.constData(), bytes.size()));
        if (!document) return finish(RemoteConfigFetchStatus::failure, document.error());
        if (auto error = check(document.value())) return finish(RemoteConfigFetchStatus::failure, error);
        storeFetched(document.value());
        return finish(RemoteConfigFetchStatus::success, std::nullopt);
    }
    if (auto error = checkUrl()) return finish(RemoteConfigFetchStatus::failure, error);
    {
        std::unique_lock lock(mutex);
        // A cached document younger than expirationDuration counts as success without a request;
        // for example, with an expiration of 3600 and a fetch 600 clock units ago, nothing is
        // downloaded. An expiration of 0 always fetches.
        if (fetched && Clock::shared()->now() - fetchedAt < expirationDuration) {
            lock.unlock();
            return finish(RemoteConfigFetchStatus::success, std::nullopt);
        }
    }
    QNetworkReply* reply = get(QUrl(options.url), options.requestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, finish] {
        // deleteLater keeps the reply valid for the rest of this slot.
        reply->deleteLater();
        auto document = readReply(reply);
        if (!document) return finish(RemoteConfigFetchStatus::failure, document.error());
        storeFetched(document.value());
        finish(RemoteConfigFetchStatus::success, std::nullopt);
    });
}

void RemoteConfig::storeFetched(const RemoteConfigDocument& document) {
    Json stored;
    {
        std::lock_guard lock(mutex);
        fetched = document;
        fetchedAt = Clock::shared()->now();
        // The timestamp is taken at store time, not when the request started; the file write
        // happens after the lock is released.
        stored = Json{{"fetchedAt", fetchedAt}, {"document", document.toJson()}};
    }
    writeJsonFile(QDir(options.cacheDirectory).filePath(fetchedFile), stored);
}

void RemoteConfig::persistActive() {
    Json stored;
    {
        std::lock_guard lock(mutex);
        stored = active.toJson();
    }
    writeJsonFile(QDir(options.cacheDirectory).filePath(activeFile), stored);
}

void RemoteConfig::activate(ActivateCompletion completion) {
    bool changed = false;
    {
        std::lock_guard lock(mutex);
        // Swaps when the entries or the version differ, but changed reports only entry
        // differences, so a version-only update swaps and reports false. fetched is kept, so a
        // second activate changes nothing.
        if (fetched && !(fetched->entries == active.entries && fetched->version == active.version)) {
            changed = fetched->entries != active.entries;
            active = *fetched;
        }
    }
    // Runs even when nothing changed, rewriting active.json with the current document.
    persistActive();
    if (completion) completion(changed, std::nullopt);
}

RemoteConfigValue RemoteConfig::configValue(const std::string& key) const {
    std::lock_guard lock(mutex);
    auto it = active.entries.find(key);
    // A missing key yields a default-constructed value.
    return it == active.entries.end() ? RemoteConfigValue() : RemoteConfigValue(it->second);
}

std::int64_t RemoteConfig::activeVersion() const {
    std::lock_guard lock(mutex);
    return active.version;
}

RemoteConfigFetchStatus RemoteConfig::lastFetchStatus() const {
    std::lock_guard lock(mutex);
    return status;
}

rx::Disposable RemoteConfig::addOnConfigUpdateListener(UpdateListener listener) {
    // Ids only grow, so removing one listener never disturbs another's entry.
    const std::uint64_t id = nextListenerId++;
    listeners.emplace(id, std::move(listener));
    // A watch starts only with a valid URL, no watch request in flight and no retry pending.
    if (!options.url.isEmpty() && !checkUrl() && !watchReply && pendingWatch.isDisposed()) startWatch();
    std::weak_ptr<bool> weakAlive = alive;
    return rx::Disposable::create([this, weakAlive, id] {
        // Removal comes through the main queue, where the listeners live.
        dispatchMain([this, weakAlive, id] {
            // Skips the removal when the object is gone or being destroyed.
            if (weakAlive.expired() || !*weakAlive.lock()) return;
            listeners.erase(id);
            if (listeners.empty()) {
                pendingWatch.dispose();
                // Aborting ends the request; its finished handler then sees no listeners and does
                // not poll again.
                if (watchReply) watchReply->abort();
            }
        });
    });
}

void RemoteConfig::startWatch() {
    if (listeners.empty() || watchReply) return;
    std::int64_t known;
    {
        std::lock_guard lock(mutex);
        // The server is told the highest version held locally, whether or not it has been
        // activated.
        known = std::max(active.version, fetched ? fetched->version : 0);
    }
    QUrl url(options.url);
    QUrlQuery query(url);
    // Any watch parameter already in the configured URL is replaced, so the query carries exactly
    // one.
    query.removeAllQueryItems(QStringLiteral("watch"));
    query.addQueryItem(QStringLiteral("watch"), QString::number(known));
    url.setQuery(query);
    QNetworkReply* reply = get(url, options.watchTimeoutMs);
    // Recording the reply lets startWatch and addOnConfigUpdateListener keep a single watch in
    // flight.
    watchReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleWatchReply(reply); });
}

void RemoteConfig::scheduleWatch(double delaySeconds) {
    std::weak_ptr<bool> weakAlive = alive;
    pendingWatch = Schedulers::main()->scheduleAfter(delaySeconds, [this, weakAlive] {
        if (weakAlive.expired() || !*weakAlive.lock()) return;
        // The handle is cleared before starting so the object no longer counts a retry as pending.
        pendingWatch = rx::Disposable();
        startWatch();
    });
}

void RemoteConfig::handleWatchReply(QNetworkReply* reply) {
    reply->deleteLater();
    // Cleared first so startWatch can issue the next request.
    watchReply = nullptr;
    if (listeners.empty()) return;
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that answers at once (instead of holding the request) must not make this a busy
    // loop: an unchanged answer waits a second before the next poll.
    if (reply->error() == QNetworkReply::NoError && code == 304) {
        backoffSeconds = 0;
        return scheduleWatch(1.0);
    }
    auto document = readReply(reply);
    if (!document) {
        // Consecutive failures wait 1, 2, 4, 8 seconds and so on, capped at maximumBackoffSeconds;
        // a success or a 304 resets the sequence.
        backoffSeconds = backoffSeconds <= 0 ? 1 : std::min(backoffSeconds * 2, options.maximumBackoffSeconds);
        const Error error = document.error();
        // Listeners are called on a copy, so one may add or remove listeners while being notified.
        auto snapshot = listeners;
        for (auto& [id, listener] : snapshot) listener(RemoteConfigUpdate{}, error);
        return scheduleWatch(backoffSeconds);
    }
    backoffSeconds = 0;
    RemoteConfigUpdate update;
    bool newer;
    {
        std::lock_guard lock(mutex);
        const std::int64_t known = std::max(active.version, fetched ? fetched->version : 0);
        // An answer at or below the known version is treated like an unchanged one.
        newer = document->version > known;
        if (newer) {
            // Keys added or changed relative to the active document, plus keys it has that the new
            // one drops, count as updated.
            for (const auto& [key, value] : document->entries) {
                auto it = active.entries.find(key);
                if (it == active.entries.end() || it->second != value) update.updatedKeys.insert(key);
            }
            for (const auto& [key, value] : active.entries)
                if (!document->entries.count(key)) update.updatedKeys.insert(key);
        }
    }
    if (newer) {
        // The newer document is stored as fetched only; it takes effect after activate.
        storeFetched(document.value());
        auto snapshot = listeners;
        for (auto& [id, listener] : snapshot) listener(update, std::nullopt);
        // Polls again at once, now sending the new version.
        return startWatch();
    }
    scheduleWatch(1.0);
}
