#pragma once

#include "core/errors/AppError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tandrel::db {

// An error as SQLite reported it: its message, and its (extended) result code.
class SqliteError : public AppError {
public:
    SqliteError(int code, const std::string& message) : AppError(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The file's schema is one we have no way to upgrade or read.
class SchemaVersionError : public AppError {
public:
    using AppError::AppError;
};

// A value bound to, or read from, a statement. monostate is NULL.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

// One prepared statement; values are only ever bound, never spliced into the text.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const SqlValue& value); // 1-based, as SQLite counts
    // True while a row is available; raises SqliteError on failure.
    bool step();
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a fixed text (no outside values) to its end.
void execute(sqlite3* db, std::string_view sql);

[[noreturn]] void throwSqlite(sqlite3* db, int code);

} // namespace tandrel::db
