#include "Database.h"

#include "Dispatch/Clock.h"
#include "Foundation/Log.h"
#include "Foundation/PrivateFiles.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace objectstore {

namespace {

namespace fs = std::filesystem;

// Codes that say the file at the path cannot be opened as a database. An I/O error in reading it
// counts too: reading a directory in its place, or a file the disk can no longer read, fails that
// way, and the path would otherwise block every use of the database for the whole run. Errors of
// locking or of the shared-memory file say nothing about the file's contents and do not count.
bool isUnusableFileCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN ||
           rc == SQLITE_IOERR || rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
}

std::string utcStamp() {
    std::time_t t = static_cast<std::time_t>(Clock::nowSeconds());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

// The file and its companions, owner-only (a file made by an older version may be readable by all).
void restrictToOwner(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) privatefiles::restrictFile(QString::fromStdString(path + suffix));
}

// Moves the file and its WAL companions aside. The -wal file must go with it: left behind, SQLite
// could replay its frames into the new empty database.
Result<std::string> moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + utcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return Error{"ObjectStore", ec.value(), "Could not move " + path + " aside: " + ec.message()};
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
    }
    restrictToOwner(target);
    return target;
}

std::string newerVersionMessage(const std::string& path, int found, int known) {
    return "Could not open " + path + ": it was written by a newer version (schema " + std::to_string(found) +
           ", this program knows " + std::to_string(known) + ")";
}

// A file of no bytes holds nothing to keep: a disk that filled or a copy cut short before SQLite
// wrote its first page. (One with a -wal that holds something never gets here: see below.)
bool holdsNothing(const std::string& path) {
    std::error_code ec;
    return fs::file_size(path, ec) == 0 && !ec;
}

// A file of no bytes with a -wal that holds something: its pages are only in that -wal, and SQLite
// deletes the -wal of a database of no pages as it opens it, even read-only. Such a file is kept
// aside with its -wal before any connection is opened, so that what is kept is all there was.
std::optional<Error> pagesOnlyInWal(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != 0 || ec) return std::nullopt;
    const auto walSize = fs::file_size(path + "-wal", ec);
    if (ec || walSize == 0) return std::nullopt;
    return Error{"ObjectStore", SQLITE_CORRUPT,
                 "Could not open " + path + ": it is empty and its -wal holds " + std::to_string(walSize) + " bytes"};
}

// The first column of the first row of one statement (0 when there is no row), with an optional
// text bound to its one parameter.
Result<std::int64_t> singleValue(sqlite3* db, const std::string& sql, const std::string& bound,
                                 const std::string& path) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !bound.empty()) rc = sqlite3_bind_text(stmt, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    Result<std::int64_t> result = std::int64_t{0};
    if (rc == SQLITE_ROW) result = sqlite3_column_int64(stmt, 0);
    else if (rc != SQLITE_DONE) result = sqliteError(db, rc, "Could not open " + path);
    sqlite3_finalize(stmt);
    return result;
}

// A file written by a newer schema version is refused as it is (SQLITE_MISMATCH), without looking
// further: a newer program may have other tables. A file without one of the schema's tables (a
// valid SQLite file with no tables, or only some) holds nothing usable of this schema and is
// reported as SQLITE_CORRUPT, like a damaged one.
VoidResult checkVersionAndTables(sqlite3* db, const std::string& path, const Schema& schema) {
    auto version = singleValue(db, "PRAGMA user_version", {}, path);
    if (!version) return version.error();
    if (version.value() > schema.version) {
        return Error{"ObjectStore", SQLITE_MISMATCH,
                     newerVersionMessage(path, static_cast<int>(version.value()), schema.version)};
    }
    std::vector<std::string> tables = schema.requiredTables;
    for (const auto& table : schema.checkedAtOpen) {
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    }
    for (const auto& table : tables) {
        auto found = singleValue(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", table,
                                 path);
        if (!found) return found.error();
        if (found.value() == 0) {
            return Error{"ObjectStore", SQLITE_CORRUPT, "Could not open " + path + ": it has no table " + table};
        }
    }
    return Unit{};
}

// Reads every page once (of the given tables and their indexes, or of the whole file), so that a
// damaged file is found at open rather than halfway through a load.
VoidResult checkPages(sqlite3* db, const std::string& path, const std::vector<std::string>& tables) {
    // Table names come from the program's own schema, never from outside.
    std::vector<std::string> checks;
    for (const auto& table : tables) checks.push_back("PRAGMA quick_check(\"" + table + "\")");
    if (checks.empty()) checks.push_back("PRAGMA quick_check(1)");
    for (const auto& check : checks) {
        sqlite3_stmt* stmt = nullptr;
        VoidResult result = Unit{};
        int rc = sqlite3_prepare_v2(db, check.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            auto verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            std::string text = verdict ? verdict : "";
            if (text != "ok") result = Error{"ObjectStore", SQLITE_CORRUPT, "Could not open " + path + ": " + text};
        } else if (rc != SQLITE_DONE) {
            result = sqliteError(db, rc, "Could not open " + path);
        }
        sqlite3_finalize(stmt);
        if (!result) return result;
    }
    return Unit{};
}

// Looks at an existing file through a read-only connection, before anything writes to it.
VoidResult quickCheck(const std::string& path, const Schema& schema, std::chrono::milliseconds busyTimeout) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    VoidResult result = Unit{};
    if (rc != SQLITE_OK) {
        result = sqliteError(db, rc, "Could not open " + path);
    } else {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
        result = checkVersionAndTables(db, path, schema);
        if (result) result = checkPages(db, path, schema.checkedAtOpen);
    }
    sqlite3_close_v2(db);
    return result;
}

}  // namespace

Database::Database(std::string path) : filePath(std::move(path)) {}

bool Database::isNewerVersion(const Error& error) {
    return error.domain == "ObjectStore" && error.code == SQLITE_MISMATCH;
}

bool Database::isBusy(const Error& error) {
    return error.domain == "ObjectStore" && (error.code & 0xff) == SQLITE_BUSY;
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex);
    sqlite3_busy_timeout(db, static_cast<int>(timeout.count()));
}

Database::~Database() {
    if (db) sqlite3_close_v2(db);
}

Result<std::shared_ptr<Database>> Database::open(const std::string& path, const Schema& schema,
                                                 std::chrono::milliseconds busyTimeout) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) privatefiles::makeFolder(QString::fromStdString(parent.string()));

    Failure failure = Failure::Other;
    auto first = tryOpen(path, schema, busyTimeout, failure);
    if (first || failure != Failure::UnusableFile || !fs::exists(path, ec)) return first;

    auto moved = moveAside(path);
    if (!moved) {
        Error e = moved.error();
        e.message = first.error().message + "; " + e.message;
        return e;
    }
    auto second = tryOpen(path, schema, busyTimeout, failure);
    if (!second) return second;
    auto database = second.value();
    database->movedTo = moved.value();
    database->setAsideReport = Error{"ObjectStore", first.error().code,
                                     "The database file " + path + " could not be used (" + first.error().message +
                                         "); it was kept as " + moved.value() + " and an empty database was started."};
    return database;
}

Result<std::shared_ptr<Database>> Database::tryOpen(const std::string& path, const Schema& schema,
                                                    std::chrono::milliseconds busyTimeout, Failure& failure) {
    failure = Failure::Other;
    std::error_code ec;
    if (auto unusable = pagesOnlyInWal(path)) {
        failure = Failure::UnusableFile;
        return *unusable;
    }
    if (fs::exists(path, ec)) {
        restrictToOwner(path);
        // Checked through a read-only connection first: closing a read-write connection to a
        // damaged file would let SQLite delete its -wal, which belongs with the kept copy. An
        // empty file has nothing to check and is given the schema like a new one.
        if (auto r = holdsNothing(path) ? VoidResult(Unit{}) : quickCheck(path, schema, busyTimeout); !r) {
            if (isUnusableFileCode(r.error().code)) failure = Failure::UnusableFile;
            return r.error();
        }
    }
    // SQLite gives the -wal and -shm files the mode of the database file: it is created owner-only.
    privatefiles::createPrivately(QString::fromStdString(path));
    restrictToOwner(path);
    auto database = std::shared_ptr<Database>(new Database(path));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &database->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (isUnusableFileCode(rc)) failure = Failure::UnusableFile;
        return sqliteError(database->db, rc, "Could not open " + path);
    }
    sqlite3_extended_result_codes(database->db, 1);
    sqlite3_busy_timeout(database->db, static_cast<int>(busyTimeout.count()));
    // WAL lets readers go on while a write commits; NORMAL sync is durable across app crashes
    // in that mode and keeps a commit off fsync.
    // No memory-mapped reads: pages read through a map stay in the process's resident memory,
    // so reading large values (pictures) would grow it with everything ever read.
    if (auto r = database->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=0;"); !r)
        return r.error();
    if (auto r = database->applySchema(schema, failure); !r) return r.error();
    return database;
}

VoidResult Database::applySchema(const Schema& schema, Failure& failure) {
    auto version = userVersion();
    if (!version) {
        if (isUnusableFileCode(version.error().code)) failure = Failure::UnusableFile;
        return version.error();
    }
    int old = version.value();
    if (old > schema.version) {
        return Error{"ObjectStore", SQLITE_MISMATCH, newerVersionMessage(filePath, old, schema.version)};
    }
    if (old == schema.version) return Unit{};
    return write([&](Database& self) -> VoidResult {
        // A new file has no tables yet; an old one at version 0 has.
        bool fresh;
        {
            auto count = self.prepare("SELECT count(*) FROM sqlite_master");
            if (!count) return count.error();
            auto row = count.value().step();
            if (!row) return row.error();
            fresh = count.value().int64(0) == 0;
        }  // finalized here: an open statement on the schema would lock the tables a migration drops
        VoidResult done = Unit{};
        if (fresh) {
            if (schema.create) done = schema.create(self);
        } else if (schema.migrate) {
            done = schema.migrate(self, old);
        }
        if (!done) return done;
        return self.exec("PRAGMA user_version = " + std::to_string(schema.version));
    });
}

Result<Statement> Database::prepare(std::string_view sql) {
    std::lock_guard lock(mutex);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return sqliteError(db, rc, "Could not prepare \"" + std::string(sql) + "\"");
    return Statement(db, stmt, std::string(sql));
}

VoidResult Database::exec(std::string_view sql) {
    std::lock_guard lock(mutex);
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return Unit{};
    std::string detail = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return Error{"ObjectStore", rc, "Could not run \"" + text + "\": " + detail};
}

Result<int> Database::userVersion() {
    std::lock_guard lock(mutex);
    auto stmt = prepare("PRAGMA user_version");
    if (!stmt) return stmt.error();
    auto row = stmt.value().step();
    if (!row) return row.error();
    return static_cast<int>(stmt.value().int64(0));
}

VoidResult Database::write(const std::function<VoidResult(Database&)>& body) {
    std::lock_guard lock(mutex);
    bool outer = depth == 0;
    std::string savepoint = "nested" + std::to_string(depth);
    if (auto begin = exec(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint); !begin) return begin;
    ++depth;
    VoidResult result = body(*this);
    --depth;
    if (result) {
        result = exec(outer ? "COMMIT" : "RELEASE " + savepoint);
        if (result) return result;
    }
    if (outer) {
        // A failed COMMIT may already have ended the transaction; only roll back an open one.
        if (!sqlite3_get_autocommit(db)) reportFailure(exec("ROLLBACK"), "ROLLBACK");
    } else {
        reportFailure(exec("ROLLBACK TO " + savepoint), "ROLLBACK TO");
        reportFailure(exec("RELEASE " + savepoint), "RELEASE");
    }
    return result;
}

// The clean-up after a failed write keeps the write's own error for the caller; a clean-up that
// fails too is printed, since SQLite may then hold the transaction open.
void Database::reportFailure(const VoidResult& cleanup, std::string_view step) {
    if (!cleanup) oxulog::line("ObjectStore: " + std::string(step) + " failed: " + cleanup.error().message);
}

VoidResult Database::read(const std::function<VoidResult(Database&)>& body) {
    std::lock_guard lock(mutex);
    bool outer = sqlite3_get_autocommit(db) != 0;
    if (outer) {
        if (auto begin = exec("BEGIN"); !begin) return begin;
    }
    VoidResult result = body(*this);
    if (outer) reportFailure(exec(result ? "COMMIT" : "ROLLBACK"), result ? "COMMIT" : "ROLLBACK");
    return result;
}

Result<Database::ValueBytes> Database::peekValue(const char* table, const char* column, std::int64_t row,
                                                 std::int64_t readUpTo) {
    std::lock_guard lock(mutex);
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(db, "main", table, column, row, 0, &blob);
    if (rc != SQLITE_OK) {
        Error error = sqliteError(db, rc, std::string("Could not open ") + table + "." + column);
        sqlite3_blob_close(blob);
        return error;
    }
    ValueBytes value;
    value.size = sqlite3_blob_bytes(blob);
    if (value.size <= readUpTo) {
        std::string bytes(static_cast<std::size_t>(value.size), '\0');
        rc = value.size > 0 ? sqlite3_blob_read(blob, bytes.data(), static_cast<int>(value.size), 0) : SQLITE_OK;
        if (rc != SQLITE_OK) {
            Error error = sqliteError(db, rc, std::string("Could not read ") + table + "." + column);
            sqlite3_blob_close(blob);
            return error;
        }
        value.bytes = std::move(bytes);
    }
    sqlite3_blob_close(blob);
    return value;
}

std::int64_t Database::lastInsertRowId() {
    std::lock_guard lock(mutex);
    return sqlite3_last_insert_rowid(db);
}

int Database::changes() {
    std::lock_guard lock(mutex);
    return sqlite3_changes(db);
}

}  // namespace objectstore
