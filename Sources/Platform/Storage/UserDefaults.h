#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The settings file: a key → JSON-text store over one file, <config dir>/settings.json, holding
// one JSON object whose members are strings of JSON text. Every write replaces the file at once
// and atomically (a crash mid-write leaves the previous file whole), owner-only (0600). Safe to
// call from any thread.
class UserDefaults {
public:
    // The store of the current OXU_HOME: when OXU_HOME changes (tests use a fresh one each), the
    // shared store follows it to the new file.
    static UserDefaults& shared();

    explicit UserDefaults(QString filePath);

    std::optional<std::string> stringForKey(const std::string& key);
    // Returns false when the file could not be written; the stored values then stay as they were.
    bool setString(const std::string& key, const std::string& text);
    bool removeObject(const std::string& key);

    QString filePath() const { return path; }

private:
    void loadIfNeeded();
    void removeStaleTemporaryFiles() const;
    bool writeLocked(const std::map<std::string, std::string>& next);

    const QString path;
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, std::string> values;
};
