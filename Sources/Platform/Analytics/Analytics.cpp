/*
 * Writes each event as one JSON line appended to the data directory's log and hands it to every
 * registered in-memory sink; readLog parses such a file back. The client's mutex guards both the
 * append and the sink list, and each sink's own mutex is taken inside it.
 */
#include "Analytics.h"

#include "Dispatch/Clock.h"
#include "Foundation/AppPaths.h"
#include "Foundation/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <algorithm>

Analytics& Analytics::shared() {
    static Analytics instance;
    return instance;
}

QString Analytics::logPath() { return QDir(apppaths::dataDir()).filePath(QStringLiteral("analytics.jsonl")); }

void Analytics::logEvent(const std::string& name, std::optional<Json> params) {
    AnalyticsEvent event{Clock::shared()->now(), name, std::move(params)};
    // Serialized before locking, as one compact line, with invalid UTF-8 replaced rather than
    // throwing.
    const std::string line = event.toJson().dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex);
    const QString path = logPath();
    privatefiles::createPrivately(path);
    QFile file(path);
    // One write per line in append mode, so a crash leaves at most a partial last line.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line.data(), static_cast<qint64>(line.size()));
    }
    // A failed open skips only the file; sinks still receive the event.
    for (MemorySink* sink : sinks) sink->add(event);
}

std::vector<AnalyticsEvent> Analytics::readLog(const QString& path) {
    std::vector<AnalyticsEvent> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty()) continue;
        // Lines that fail to decode are dropped silently.
        auto event = decodeJsonText<AnalyticsEvent>(line.toStdString());
        if (event.ok()) out.push_back(event.value());
    }
    return out;
}

// Registration and removal both hold the client's lock, and removal runs before the sink's members
// go, so logEvent never adds to a sink being destroyed.
Analytics::MemorySink::MemorySink() {
    auto& a = Analytics::shared();
    std::lock_guard lock(a.mutex);
    a.sinks.push_back(this);
}

Analytics::MemorySink::~MemorySink() {
    auto& a = Analytics::shared();
    std::lock_guard lock(a.mutex);
    a.sinks.erase(std::remove(a.sinks.begin(), a.sinks.end(), this), a.sinks.end());
}

std::vector<AnalyticsEvent> Analytics::MemorySink::events() const {
    std::lock_guard lock(mutex);
    return items;
}

void Analytics::MemorySink::clear() {
    std::lock_guard lock(mutex);
    items.clear();
}

void Analytics::MemorySink::add(const AnalyticsEvent& e) {
    std::lock_guard lock(mutex);
    items.push_back(e);
}
