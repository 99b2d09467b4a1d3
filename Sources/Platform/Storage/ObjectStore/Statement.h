#pragma once

#include "Foundation/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace objectstore {

// One prepared SQL statement. Values reach SQL only through the bind calls (1-based indices, as
// SQLite counts them); columns are read back by 0-based index. A NULL and an empty text stay apart
// both ways: bind(i, std::nullopt) stores NULL, bind(i, "") stores an empty text, and
// optionalText() reads them back as nullopt and "".
//
// A Statement belongs to the Database that prepared it and is used inside one of its read() or
// write() blocks, which hold the connection for the calling thread.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bind(int index, std::nullopt_t);

    // Advances to the next row: true when a row is ready, false when the statement is done.
    Result<bool> step();
    // Steps until done (for statements without rows).
    VoidResult run();
    // Makes the statement ready to run again; clears the bound values.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;  // NULL reads as ""
    std::optional<std::string> optionalText(int column) const;

    const std::string& sql() const { return sqlText; }

private:
    void noteBindError(int rc, int index);
    Error lastError(int rc) const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string sqlText;
    std::optional<Error> bindError;
};

// The error of a failed SQLite call: domain "ObjectStore", the SQLite result code and its text.
Error sqliteError(sqlite3* db, int rc, std::string_view context);

}  // namespace objectstore
