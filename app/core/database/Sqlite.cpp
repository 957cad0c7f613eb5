/*
 * Wraps the SQLite C API. A prepared Statement binds SqlValue variants by 1-based index, steps
 * through rows and reads columns. Every failing call becomes a SqliteError through throwSqlite.
 * execute prepares a fixed text and steps it to SQLITE_DONE, discarding any rows.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace tandrel::db {

void throwSqlite(sqlite3* db, int code)
{
    // Without a connection only the generic text and plain code for `code` exist; with one, its
    // last error gives both. A null message falls back to the generic text.
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    throw SqliteError(extended, message ? message : sqlite3_errstr(code));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // A throwing constructor never reaches the destructor, so whatever prepare left in stmt_
        // is released here.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throwSqlite(db, rc);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value))
        rc = sqlite3_bind_null(stmt_, index);
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(stmt_, index, *number);
    else {
        const auto& text = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` need not outlive the binding;
        // the explicit size keeps embedded zero bytes.
        rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK)
        throwSqlite(db_, rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwSqlite(db_, rc);
}

void Statement::reset()
{
    // clear_bindings sets every parameter back to NULL, so a reused statement never carries the
    // previous row's values.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // A NULL column yields a null pointer, read as an empty string; optionalText tells the two
    // apart.
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

void execute(sqlite3* db, std::string_view sql)
{
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

} // namespace tandrel::db
