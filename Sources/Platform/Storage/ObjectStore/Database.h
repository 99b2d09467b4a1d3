#pragma once

#include "Foundation/Result.h"
#include "Statement.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace objectstore {

class Database;

// What a database file should look like: its schema version (kept in PRAGMA user_version), how
// to build a new file, and how to bring an older file up to date. Both run inside the same write
// transaction that then records the new version, so a failed migration leaves the file as it was.
struct Schema {
    int version = 1;
    std::function<VoidResult(Database&)> create;
    // Called with the version the file was written with (lower than `version`).
    std::function<VoidResult(Database&, int oldVersion)> migrate;
    // The tables whose pages are checked when an existing file is opened; empty: every page of
    // the file. Checking every page costs as much as reading the whole file.
    std::vector<std::string> checkedAtOpen;
    // The tables a file of any known version has (those checked at open are asked for too). An
    // existing file without one of them holds no usable data of this schema and is kept aside
    // like a damaged one; a file of a newer version is not asked for them.
    std::vector<std::string> requiredTables;
};

// One SQLite connection in WAL mode, safe to share between threads: every call and every read()
// or write() block holds the connection's (recursive) lock, so a transaction is never interleaved
// with another thread's statements.
//
// A file that SQLite cannot read as a database (not a database, corrupt, unreadable, a directory
// in its place) or that lacks one of the schema's tables is never emptied or overwritten: open()
// moves it (with its -wal and -shm companions) to "<file>.corrupt-<UTC time>", starts an empty
// database in its place and reports what it did through setAside(). A file of no bytes holds
// nothing to keep and is given the schema in place, unless a -wal beside it holds something: the
// two are then moved aside together before SQLite opens them (it would delete that -wal). A file
// written by a newer schema version is left alone, unread past its version, and open() fails
// with an error that isNewerVersion() recognises.
//
// While another connection (another program) holds the file locked, a call waits up to the busy
// timeout for it and then fails with an error that isBusy() recognises. Such a file is never taken
// for a damaged one.
class Database {
public:
    static constexpr std::chrono::milliseconds defaultBusyTimeout{5000};

    static Result<std::shared_ptr<Database>> open(const std::string& path, const Schema& schema,
                                                  std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
    // Whether open() failed because the file was written by a newer schema version.
    static bool isNewerVersion(const Error& error);
    // Whether a call failed because another connection held the file locked past the busy timeout.
    static bool isBusy(const Error& error);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    const std::string& path() const { return filePath; }
    void setBusyTimeout(std::chrono::milliseconds timeout);
    // Set when the file found at path() could not be used and was moved aside.
    const std::optional<Error>& setAside() const { return setAsideReport; }
    const std::string& setAsidePath() const { return movedTo; }

    // Compiles one statement; values are bound on the result, never spliced into the text.
    Result<Statement> prepare(std::string_view sql);
    // Runs fixed SQL text (no values), possibly several statements.
    VoidResult exec(std::string_view sql);
    // Reads `PRAGMA user_version`.
    Result<int> userVersion();

    // Runs body in one write transaction: committed when body succeeds, rolled back when it
    // returns an error or the commit fails; the error is returned. Nested calls become savepoints.
    VoidResult write(const std::function<VoidResult(Database&)>& body);
    // Runs body in one read transaction (one consistent view of the file).
    VoidResult read(const std::function<VoidResult(Database&)>& body);

    // The size in bytes of one stored text or blob, found without reading it, and the value
    // itself when it is at most readUpTo bytes long. An error when the row is missing or the
    // value is NULL or not text/blob.
    struct ValueBytes {
        std::int64_t size = 0;
        std::optional<std::string> bytes;
    };
    Result<ValueBytes> peekValue(const char* table, const char* column, std::int64_t row, std::int64_t readUpTo);

    std::int64_t lastInsertRowId();
    int changes();

private:
    static void reportFailure(const VoidResult& cleanup, std::string_view step);
    explicit Database(std::string path);
    enum class Failure { Other, UnusableFile };
    static Result<std::shared_ptr<Database>> tryOpen(const std::string& path, const Schema& schema,
                                                     std::chrono::milliseconds busyTimeout, Failure& failure);
    VoidResult applySchema(const Schema& schema, Failure& failure);

    std::string filePath;
    sqlite3* db = nullptr;
    std::recursive_mutex mutex;
    int depth = 0;  // nesting of write() blocks on the locking thread
    std::optional<Error> setAsideReport;
    std::string movedTo;
};

}  // namespace objectstore
