/*
 * Wraps one prepared SQLite statement and builds the errors the object store reports. Binds return
 * no failure: the first one is recorded and step() returns it before SQLite runs, so a chain of
 * binds needs only one check, at step() or run(). The statement handle has a single owner: it is
 * handed over on move and finalized by the destructor or by a move assignment that replaces it.
 */
#include "Statement.h"

#include <sqlite3.h>

#include <utility>

namespace objectstore {

// Without a connection, only the result code's own text is available. A non-empty context is put
// before the text with ": ", and the result code becomes the error's code.
Error sqliteError(sqlite3* db, int rc, std::string_view context) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // sqlite3_errmsg describes the connection's last call; when that was not the failing one
    // ("not an error") the result code's own text is the better description.
    if (text == "not an error") text = sqlite3_errstr(rc);
    std::string message(context);
    if (!message.empty()) message += ": ";
    message += text;
    return Error{"ObjectStore", rc, message};
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql) : db(db), stmt(stmt), sqlText(std::move(sql)) {}

Statement::Statement(Statement&& other) noexcept
    : db(std::exchange(other.db, nullptr)),
      stmt(std::exchange(other.stmt, nullptr)),
      sqlText(std::move(other.sqlText)),
      bindError(std::move(other.bindError)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The handle held so far is finalized before the other's is taken.
        if (stmt) sqlite3_finalize(stmt);
        db = std::exchange(other.db, nullptr);
        stmt = std::exchange(other.stmt, nullptr);
        sqlText = std::move(other.sqlText);
        bindError = std::move(other.bindError);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt) sqlite3_finalize(stmt);
}

void Statement::noteBindError(int rc, int index) {
    // Only the first failure is kept, while later binds still run: if values 1 and 3 both fail,
    // the error names value 1.
    if (rc != SQLITE_OK && !bindError) {
        bindError = sqliteError(db, rc, "Could not bind value " + std::to_string(index) + " of \"" + sqlText + "\"");
    }
}

Statement& Statement::bind(int index, std::int64_t value) {
    noteBindError(sqlite3_bind_int64(stmt, index, value), index);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    noteBindError(sqlite3_bind_double(stmt, index, value), index);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would store as NULL: an empty text
    // must stay an empty text.
    const char* data = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    noteBindError(sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind(index, std::nullopt);
}

Statement& Statement::bind(int index, std::nullopt_t) {
    noteBindError(sqlite3_bind_null(stmt, index), index);
    return *this;
}

Error Statement::lastError(int rc) const { return sqliteError(db, rc, "Could not run \"" + sqlText + "\""); }

Result<bool> Statement::step() {
    // A recorded bind failure blocks every step until reset() clears it.
    if (bindError) return *bindError;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return lastError(rc);
}

// Rows are stepped past and dropped; the first error ends the loop.
VoidResult Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return row.error();
        if (!row.value()) return Unit{};
    }
}

void Statement::reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    bindError.reset();
}

int Statement::columnCount() const { return sqlite3_column_count(stmt); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt, column); }

std::string Statement::text(int column) const {
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!data) return {};
    // The length comes from sqlite3_column_bytes, called after the text conversion, so bytes after
    // an embedded zero byte are kept.
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::optional<std::string> Statement::optionalText(int column) const {
    // text() reads NULL as "", so the type is checked first to keep the two apart.
    if (isNull(column)) return std::nullopt;
    return text(column);
}

}  // namespace objectstore
