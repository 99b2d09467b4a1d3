#pragma once

#include "AnalyticsEvent.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The analytics client: events are appended, one JSON line each, to
// <data dir>/analytics.jsonl. Nothing is queued, batched or retried. Safe from any thread.
class Analytics {
public:
    static Analytics& shared();

    void logEvent(const std::string& name, std::optional<Json> params = std::nullopt);

    // Where the log of the current OXU home lives.
    static QString logPath();
    // Reads a log back (tests, diagnostics); unreadable lines are skipped.
    static std::vector<AnalyticsEvent> readLog(const QString& path = logPath());

    // An in-memory sink that sees every event as well as the file (tests).
    class MemorySink {
    public:
        MemorySink();
        ~MemorySink();
        MemorySink(const MemorySink&) = delete;
        MemorySink& operator=(const MemorySink&) = delete;
        std::vector<AnalyticsEvent> events() const;
        void clear();

    private:
        friend class Analytics;
        void add(const AnalyticsEvent& e);
        mutable std::mutex mutex;
        std::vector<AnalyticsEvent> items;
    };

private:
    std::mutex mutex;
    std::vector<MemorySink*> sinks;
};
