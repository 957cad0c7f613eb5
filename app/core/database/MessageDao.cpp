/*
 * Data-access coroutines over `database_`. Each one queues a job on the database worker, keeps the
 * DbFuture in a named local and awaits it. The watch methods return streams ordered by their sort
 * keys. updateSessionUpdateTime reads the session, then queues the update without waiting for it.
 */
#include "MessageDao.h"

#include "core/async/Detached.h"

namespace tandrel {

namespace {

// Keeps the future alive until the write finishes, so the detached task carries the write to its
// end.
QCoro::Task<void> awaitWrite(db::DbFuture<void> write) { co_await write; }

db::Query byId(const std::string& id)
{
    db::Query query;
    // Selects the row whose id column equals `id`.
    query.where = std::pair<std::string_view, db::SqlValue>("id", id);
    return query;
}

} // namespace

QCoro::Task<void> MessageDao::addMessage(std::vector<MessageEntity> messages)
{
    // Futures are named before awaiting: g++ 12 mishandles temporaries inside co_await.
    auto write = database_->insertBatch<db::MessageTable>(std::move(messages));
    co_await write;
}

QCoro::Task<void> MessageDao::addMessagesAndSessions(std::vector<MessageEntity> messages,
                                                     std::vector<OpenAISessionEntity> sessions)
{
    auto write = database_->insertBatches<db::MessageTable, db::SessionTable>(std::move(messages), std::move(sessions));
    co_await write;
}

db::WatchStream<std::vector<MessageEntity>> MessageDao::getMessageStream()
{
    // Sorts by two keys, created_at first and then sender_type, each with its own flag.
    return database_->watch<db::MessageTable>({std::nullopt, {{"created_at", true}, {"sender_type", false}}});
}

db::WatchStream<std::vector<OpenAISessionEntity>> OpenAiSessionDao::getMessageSessions()
{
    return database_->watch<db::SessionTable>({std::nullopt, {{"updated_at", true}}});
}

QCoro::Task<OpenAISessionEntity> OpenAiSessionDao::getMessageSessionById(std::string id)
{
    auto read = database_->selectSingle<db::SessionTable>(byId(id));
    co_return co_await read;
}

QCoro::Task<void> OpenAiSessionDao::addMessageSession(OpenAISessionEntity session)
{
    auto write = database_->insert<db::SessionTable>(std::move(session));
    co_await write;
}

QCoro::Task<void> OpenAiSessionDao::addMessageSessions(std::vector<OpenAISessionEntity> sessions)
{
    auto write = database_->insertBatch<db::SessionTable>(std::move(sessions));
    co_await write;
}

QCoro::Task<void> OpenAiSessionDao::updateSessionUpdateTime(std::string id, std::optional<DateTime> time)
{
    auto read = database_->selectSingle<db::SessionTable>(byId(id));
    auto row = co_await read;
    // With no time given, the current time is stored, and only its whole seconds are kept.
    row.updatedAt = time ? *time : std::chrono::system_clock::now();
    // Queued now, not awaited: later statements of the caller still run after it.
    auto write = database_->update<db::SessionTable>({"id", db::SqlValue(id)}, std::move(row));
    // The coroutine returns as soon as the write is queued, not when it finishes.
    runDetached(awaitWrite(std::move(write)));
}

} // namespace tandrel
