#pragma once

#include "core/database/ChatRows.h"
#include "core/database/DbFuture.h"
#include "core/database/Sqlite.h"
#include "core/database/WatchStream.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// Where the database file lies (resolved when the file is first opened), and how the store
// meets a file it cannot use.
struct DatabaseConnection {
    std::function<std::string()> path;
    // How long a statement waits for another connection's lock before it fails.
    std::chrono::milliseconds lockWait = std::chrono::seconds(5);
    // Told when opening fails after the file was usable (or at the first try), with the path
    // and SQLite's error; and when it opens again after a failure, with no error.
    std::function<void(const std::string& path, const std::optional<std::string>& error)> onOpenChange;

    // "yox_database.sqlite" in the application-support folder; a failure to open it is logged
    // with what to do and shown in the window's notice line until the file opens.
    static DatabaseConnection applicationSupportFile();
    static DatabaseConnection file(std::string path);
};

namespace db {

struct OrderTerm {
    std::string_view column;
    bool descending = false;
};

// Which rows a statement reads or updates: an equality filter on one column, and an order.
// Column names come from the table's own list; values are always bound.
struct Query {
    std::optional<std::pair<std::string_view, SqlValue>> where;
    std::vector<OrderTerm> orderBy;
};

} // namespace db

// The local chat store: one SQLite file, two tables, schema version 1. Every statement runs on
// one worker thread of its own, in the order submitted; callers on the event loop await the
// results. The file is opened by the first statement; a failed opening is tried again by the next
// statement, so the store recovers once the file can be opened. A locked file is waited for up to
// a bound before a statement fails.
class YoxDatabase {
public:
    explicit YoxDatabase(DatabaseConnection connection);
    ~YoxDatabase(); // runs what is queued, then closes the file
    YoxDatabase(const YoxDatabase&) = delete;
    YoxDatabase& operator=(const YoxDatabase&) = delete;

    static constexpr int schemaVersion = 1;

    // Opens the file now, not at the first statement, so a file that cannot be opened is
    // reported at start; a failure is only reported (to the connection's onOpenChange).
    void openSoon();
    static std::vector<std::string_view> allTables();

    // Empties both tables in one transaction (messages, then sessions) and switches foreign-key
    // enforcement on for the rest of the process.
    QCoro::Task<void> clear();
    // Moves on at each clear(): work started for an earlier account checks it before writing.
    std::uint64_t generation() const { return generation_.load(); }

    template <class Table>
    db::DbFuture<void> insert(typename Table::Row row)
    {
        return submit<void>([row = std::move(row)](sqlite3* connection) {
            insertRow<Table>(connection, Table::values(row));
        });
    }

    // One transaction; a failing row rolls back the whole batch. Watchers hear of it once.
    template <class Table>
    db::DbFuture<void> insertBatch(std::vector<typename Table::Row> rows)
    {
        return submit<void>([rows = std::move(rows)](sqlite3* connection) {
            inTransaction(connection, [&] { insertEach<Table>(connection, rows); });
        });
    }

    // Both lists in one transaction, `first` before `second`: a failing row stores neither.
    template <class First, class Second>
    db::DbFuture<void> insertBatches(std::vector<typename First::Row> first, std::vector<typename Second::Row> second)
    {
        return submit<void>([first = std::move(first), second = std::move(second)](sqlite3* connection) {
            inTransaction(connection, [&] {
                insertEach<First>(connection, first);
                insertEach<Second>(connection, second);
            });
        });
    }

    template <class Table>
    db::DbFuture<std::vector<typename Table::Row>> select(db::Query query)
    {
        const auto sql = selectSql<Table>(query);
        return submit<std::vector<typename Table::Row>>(
            [sql, query](sqlite3* connection) { return readRows<Table>(connection, sql, query); });
    }

    // Fails when no row or more than one row matches.
    template <class Table>
    db::DbFuture<typename Table::Row> selectSingle(db::Query query)
    {
        const auto sql = selectSql<Table>(query);
        return submit<typename Table::Row>([sql, query](sqlite3* connection) {
            auto rows = readRows<Table>(connection, sql, query);
            if (rows.size() != 1)
                throw StateError("Expected exactly one row of " + std::string(Table::name) + ", found "
                                 + std::to_string(rows.size()));
            return std::move(rows.front());
        });
    }

    template <class Table>
    db::WatchStream<std::vector<typename Table::Row>> watch(db::Query query)
    {
        const auto sql = selectSql<Table>(query);
        using Rows = std::vector<typename Table::Row>;
        return db::WatchStream<Rows>([this, sql, query](typename db::WatchStream<Rows>::ValueSink values,
                                                        typename db::WatchStream<Rows>::ErrorSink errors) {
            return addWatcher(
                std::string(Table::name),
                [sql, query, values, errors](sqlite3* connection) {
                    std::exception_ptr failure;
                    try {
                        values(readRows<Table>(connection, sql, query));
                        return;
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    errors(failure);
                },
                errors);
        });
    }

    // Writes every column of `row` into the rows that match the filter.
    template <class Table>
    db::DbFuture<void> update(std::pair<std::string_view, db::SqlValue> where, typename Table::Row row)
    {
        requireColumn<Table>(where.first);
        return submit<void>([where = std::move(where), row = std::move(row)](sqlite3* connection) {
            auto values = Table::values(row);
            std::string sql = "UPDATE " + std::string(Table::name) + " SET ";
            for (std::size_t i = 0; i < values.size(); ++i)
                sql += (i ? ", " : "") + std::string(values[i].first) + " = ?";
            sql += " WHERE " + std::string(where.first) + " = ?";
            db::Statement statement(connection, sql);
            for (std::size_t i = 0; i < values.size(); ++i)
                statement.bind(static_cast<int>(i + 1), values[i].second);
            statement.bind(static_cast<int>(values.size() + 1), where.second);
            statement.step();
        });
    }

    // Runs `work` on the worker with the open connection. `work` must not keep the connection.
    template <class T>
    db::DbFuture<T> submit(std::function<T(sqlite3*)> work)
    {
        db::DbFuture<T> future;
        post(
            [future, work = std::move(work)](sqlite3* connection) mutable {
                try {
                    if constexpr (std::is_void_v<T>) {
                        work(connection);
                        future.complete({});
                    } else {
                        future.complete(work(connection));
                    }
                } catch (...) {
                    future.fail(std::current_exception());
                }
            },
            [future](std::exception_ptr error) mutable { future.fail(error); });
        return future;
    }

private:
    struct Worker;

    void post(std::function<void(sqlite3*)> run, std::function<void(std::exception_ptr)> fail);
    Subscription addWatcher(std::string table, std::function<void(sqlite3*)> rerun,
                            std::function<void(std::exception_ptr)> fail);

    static void inTransaction(sqlite3* connection, const std::function<void()>& body);
    template <class Table>
    static void insertEach(sqlite3* connection, const std::vector<typename Table::Row>& rows)
    {
        std::vector<std::string_view> columns;
        std::unique_ptr<db::Statement> statement;
        for (const auto& row : rows) {
            const auto values = Table::values(row);
            // Rows with the same columns share one prepared statement.
            if (!statement || !sameColumns(columns, values)) {
                columns.clear();
                for (const auto& value : values)
                    columns.push_back(value.first);
                statement = std::make_unique<db::Statement>(connection, insertSql(Table::name, values));
            }
            for (std::size_t i = 0; i < values.size(); ++i)
                statement->bind(static_cast<int>(i + 1), values[i].second);
            statement->step();
            statement->reset();
        }
    }
    static bool sameColumns(const std::vector<std::string_view>& columns, const db::ColumnValues& values)
    {
        return std::equal(columns.begin(), columns.end(), values.begin(), values.end(),
                          [](std::string_view a, const auto& b) { return a == b.first; });
    }
    static std::string insertSql(std::string_view table, const db::ColumnValues& values);
    static void insertRow(sqlite3* connection, std::string_view table, const db::ColumnValues& values);
    template <class Table>
    static void insertRow(sqlite3* connection, const db::ColumnValues& values)
    {
        insertRow(connection, Table::name, values);
    }

    template <class Table>
    static void requireColumn(std::string_view column)
    {
        if (std::find(Table::columns.begin(), Table::columns.end(), column) == Table::columns.end())
            throw ArgumentError("No column " + std::string(column) + " in " + std::string(Table::name));
    }

    template <class Table>
    static std::string selectSql(const db::Query& query)
    {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < Table::columns.size(); ++i)
            sql += (i ? ", " : "") + std::string(Table::columns[i]);
        sql += " FROM " + std::string(Table::name);
        if (query.where) {
            requireColumn<Table>(query.where->first);
            sql += " WHERE " + std::string(query.where->first) + " = ?";
        }
        for (std::size_t i = 0; i < query.orderBy.size(); ++i) {
            requireColumn<Table>(query.orderBy[i].column);
            sql += (i ? ", " : " ORDER BY ") + std::string(query.orderBy[i].column)
                   + (query.orderBy[i].descending ? " DESC" : " ASC");
        }
        return sql;
    }

    template <class Table>
    static std::vector<typename Table::Row> readRows(sqlite3* connection, const std::string& sql,
                                                     const db::Query& query)
    {
        db::Statement statement(connection, sql);
        if (query.where)
            statement.bind(1, query.where->second);
        std::vector<typename Table::Row> rows;
        while (statement.step()) {
            // One unreadable row (a date out of range, an unknown enum name) is left out; the
            // rest of the list still shows.
            try {
                rows.push_back(Table::read(statement));
            } catch (const FormatError& error) {
                reportUnreadableRow(connection, Table::name, statement.text(0), error);
            }
        }
        return rows;
    }

    // Logs the row's error once per file, table and id: watched queries read it again and again.
    static void reportUnreadableRow(sqlite3* connection, std::string_view table, const std::string& id,
                                    const FormatError& error);

    std::atomic<std::uint64_t> generation_{0};
    std::unique_ptr<Worker> worker_;
};

} // namespace tandrel
