/*
 * Test helpers for the chat store: `ChatStore` opens a database on a new file in a temporary
 * folder and gives one message DAO and one session DAO over it, `Emissions` gathers what a watched
 * query sends, and `awaited`, `at` and `messageRow` build futures, times and rows for the tests.
 * Tests read the file back through the sqlite3 shell with `ChatStore::shell`, apart from the
 * store's own connection.
 */
#pragma once

#include "core/database/MessageDao.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// Collects what a watched query emits.
template <class T>
struct Emissions {
    std::vector<T> values;
    std::vector<std::string> errors;
    Subscription subscription;

    // Each value and each error is pushed into this object through `this`, so it must not be moved
    // while the stream can still call back.
    void listenTo(const db::WatchStream<T>& stream)
    {
        subscription = stream.listen([this](const T& v) { values.push_back(v); },
                                     [this](std::exception_ptr e) { errors.push_back(errorText(e)); });
    }
    // Values and errors count together: waitFor(2) is met by one value and one error as well as by
    // two values.
    bool waitFor(std::size_t count)
    {
        return waitUntil([&] { return values.size() + errors.size() >= count; });
    }
};

// A store in a fresh temporary folder; a statement waits up to `lockWait` for another's lock.
struct ChatStore {
    ChatStore() : ChatStore(std::chrono::seconds(5)) {}
    // Members are built in declaration order even though `database` is set here, so `dir` and
    // `path` exist before `connection` reads `path`; moving `database` above them would open an
    // empty path.
    explicit ChatStore(std::chrono::milliseconds lockWait) : database(std::make_shared<YoxDatabase>(connection(lockWait)))
    {
    }

    QTemporaryDir dir;
    std::string path = dir.filePath("yox_database.sqlite").toStdString();
    std::shared_ptr<YoxDatabase> database;
    // Both DAOs share the one database and so the one connection and lock wait.
    std::shared_ptr<MessageDao> messages = std::make_shared<MessageDao>(database);
    std::shared_ptr<OpenAiSessionDao> sessions = std::make_shared<OpenAiSessionDao>(database);

    DatabaseConnection connection(std::chrono::milliseconds lockWait) const
    {
        auto out = DatabaseConnection::file(path);
        out.lockWait = lockWait;
        return out;
    }

    // What the sqlite3 shell reads from the file; it waits out a write of the worker.
    std::string shell(const std::string& sql) const
    {
        QProcess process;
        process.start("sqlite3", {"-cmd", ".timeout 10000", QString::fromStdString(path), QString::fromStdString(sql)});
        process.waitForFinished(20000);
        const auto errors = process.readAllStandardError().trimmed();
        // Any text on standard error fails the running test, but the output is still returned for
        // the caller's own check.
        if (!errors.isEmpty())
            ADD_FAILURE() << "sqlite3: " << errors.toStdString();
        return process.readAllStandardOutput().trimmed().toStdString();
    }
};

// Wraps a DbFuture in a QCoro task so it can be handed to `run`; a void future is awaited with no
// value to return.
template <class T>
QCoro::Task<T> awaited(db::DbFuture<T> future)
{
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

// Whole seconds plus milliseconds: at(100, 900) is 100 s and 900 ms.
inline DateTime at(std::int64_t seconds, int millis = 0)
{
    return DateTime(std::chrono::seconds(seconds)) + std::chrono::milliseconds(millis);
}

// The content is derived from the id, so messageRow("m1", 0) holds "text of m1"; modality is
// always voice and createdAt has no fraction.
inline MessageEntity messageRow(std::string id, std::int64_t seconds,
                                MessageSenderType sender = MessageSenderType::user,
                                std::optional<std::string> session = std::nullopt)
{
    MessageEntity row;
    row.id = std::move(id);
    row.content = "text of " + row.id;
    row.openAiSessionId = std::move(session);
    row.senderType = sender;
    row.modality = AgentModality::voice;
    row.createdAt = at(seconds);
    return row;
}

} // namespace tandrel::test
