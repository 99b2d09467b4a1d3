#pragma once

#include "RemoteConfigDocument.h"
#include "RemoteConfigValue.h"

#include "Foundation/Error.h"
#include "Reactive/Disposable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

struct RemoteConfigSettings {
    // The cache age used by fetch() without an explicit expiration, in seconds.
    double minimumFetchInterval = 43200;
};

enum class RemoteConfigFetchStatus { noFetchYet, success, failure };

struct RemoteConfigUpdate {
    std::set<std::string> updatedKeys;
};

// The hosted configuration client. Its source is a JSON document served over HTTP(S); the last
// fetched and the active document are kept on disk so that an offline launch starts from the
// last known configuration, and before anything was ever fetched the shipped default document is
// active. Fetch, activate and the update listener are driven from the Qt main thread, where their
// callbacks arrive; configValue may be read from any thread.
class RemoteConfig : public QObject {
public:
    struct Options {
        QString url;              // empty: no service, the defaults are the configuration
        QString cacheDirectory;   // where fetched.json and active.json live
        QString defaultsPath = QStringLiteral(":/remote_config_defaults.json");
        int requestTimeoutMs = 15000;
        int watchTimeoutMs = 90000;
        double maximumBackoffSeconds = 60;
    };

    using FetchCompletion = std::function<void(RemoteConfigFetchStatus, std::optional<Error>)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<Error>)>;
    using UpdateListener = std::function<void(const RemoteConfigUpdate&, std::optional<Error>)>;
    // Says why a document cannot be used (its entries do not decode), or nothing when it can.
    using DocumentCheck = std::function<std::optional<Error>(const RemoteConfigDocument&)>;

    // A larger document is refused: the configuration is a few kilobytes.
    static constexpr qint64 maximumDocumentBytes = 4 * 1024 * 1024;

    // Made on first use from OXU_CONFIG_URL and the cache folder; lives until the process ends.
    static RemoteConfig& shared();

    explicit RemoteConfig(Options options, QObject* parent = nullptr);
    ~RemoteConfig() override;

    void setConfigSettings(const RemoteConfigSettings& settings);
    // Every document is checked in full before it is kept as fetched: one that fails is a fetch
    // error and the active configuration stays. Kept documents that fail it now are set aside
    // (the active one gives way to the shipped defaults).
    void setDocumentCheck(DocumentCheck check);
    RemoteConfigSettings configSettings() const;

    // Answers from the last successful fetch without a request while it is younger than the
    // expiration; otherwise asks the service. Completes exactly once.
    void fetch(double expirationDuration, FetchCompletion completion);
    void fetch(FetchCompletion completion);
    // Makes the fetched values active; changed says whether any value differs.
    void activate(ActivateCompletion completion);

    RemoteConfigValue configValue(const std::string& key) const;
    std::int64_t activeVersion() const;
    RemoteConfigFetchStatus lastFetchStatus() const;

    // Long-polls the service for newer documents while at least one listener is registered;
    // each newer document is fetched (not activated) and reported with its changed keys.
    rx::Disposable addOnConfigUpdateListener(UpdateListener listener);

private:
    void startWatch();
    void scheduleWatch(double delaySeconds);
    void handleWatchReply(QNetworkReply* reply);
    void storeFetched(const RemoteConfigDocument& document);
    void persistActive();
    QNetworkReply* get(const QUrl& url, int timeoutMs);
    Result<RemoteConfigDocument> readReply(QNetworkReply* reply) const;
    [[nodiscard]] std::optional<Error> check(const RemoteConfigDocument& document) const;
    std::optional<RemoteConfigDocument> readDefaults() const;
    [[nodiscard]] std::optional<Error> checkUrl() const;

    const Options options;
    mutable std::mutex mutex;
    RemoteConfigSettings settings;
    std::optional<RemoteConfigDocument> fetched;
    double fetchedAt = 0;
    RemoteConfigDocument active;
    RemoteConfigFetchStatus status = RemoteConfigFetchStatus::noFetchYet;
    DocumentCheck documentCheck;

    QNetworkAccessManager* network = nullptr;
    std::map<std::uint64_t, UpdateListener> listeners;
    std::uint64_t nextListenerId = 0;
    QPointer<QNetworkReply> watchReply;
    rx::Disposable pendingWatch;
    double backoffSeconds = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
