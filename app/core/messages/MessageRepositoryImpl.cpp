#include "MessageRepositoryImpl.h"

#include "api/YoxApiImpl.h"
#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "core/notices/NoticeLine.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tandrel {

namespace {

// The store was cleared (sign-out) while a sync ran: it ends without writing.
struct SyncSuperseded {};

// A watched list of rows as a list of what `mapper` makes of each.
template <class Row, class Mapper>
auto eachRowThrough(Mapper mapper)
{
    return [mapper](std::vector<Row> rows) {
        std::vector<decltype(mapper.fromDb(rows.front()))> out;
        out.reserve(rows.size());
        for (const auto& row : rows)
            out.push_back(mapper.fromDb(row));
        return out;
    };
}

} // namespace

struct MessageRepositoryImpl::Sync {
    std::uint64_t generation = 0;
    bool finished = false;
    std::exception_ptr error;
    std::unique_ptr<Wakeup> done = std::make_unique<Wakeup>();
};

// The sessions of one sync whose messages are fetched, shared by the fetchers running at once.
// Rows go from a session's page to the pending write in the order of `ids`, those of the first
// unfinished session (the head) as they come, the others once every session before them is done.
// The writes are that order cut every `rowsPerWrite` rows (the last may hold fewer); a session's
// time goes in the write that holds its last row, or for one without rows the last row before
// it (the first write when there is none). So the writes are the same whatever the number of
// fetchers, and so is the store after a failure:
// - the first session to fail in the order of `ids` ends what is written: the sessions before it
//   are written whole, it keeps the rows it brought without its time, nothing after it is written;
// - a failed write is one transaction that stores nothing, and no write follows it: the store
//   holds the writes before it, that is whole sessions, then at most one session with its first
//   rows and without its time.
// A session not written whole keeps the time of the sync's start, and the next sync brings it.
struct MessageRepositoryImpl::SessionFetches {
    struct Fetched {
        // Fetched and not yet taken for a write.
        std::vector<MessageEntity> rows;
        DateTime updatedAt = std::chrono::system_clock::now();
        bool done = false;
        // Its paging failed: the rows it brought before are written, its time is not.
        bool failed = false;
    };

    std::vector<std::string> ids;
    std::vector<Fetched> sessions;
    std::size_t rowsPerWrite = defaultRowsPerWrite;
    std::size_t nextToStart = 0;
    // The first session not wholly taken for a write.
    std::size_t head = 0;
    Unstored pending;
    // Rows fetched and not yet written, those of the write under way included.
    std::size_t held = 0;
    std::size_t writing = 0;
    bool storing = false;
    // The failure the sync ends with; no session starts after one.
    std::exception_ptr failure;
    // The first session, in the order of `ids`, whose paging failed: none after it is written.
    std::size_t cut = std::numeric_limits<std::size_t>::max();
    // A write failed: nothing more is written, since a later write would leave a gap.
    bool writesStopped = false;
    // Woken, from the event loop, when a write ends, the head moves or a session fails.
    std::shared_ptr<Wakeup> changed = std::make_shared<Wakeup>();

    // Rows of the sessions after the head: none of them can be written before the head is done.
    std::size_t aheadOfHead() const
    {
        const auto headRows = head < sessions.size() ? sessions[head].rows.size() : 0;
        return held - writing - pending.rows.size() - headRows;
    }

    // The fetch of this session has nothing more to bring to the store.
    bool stopped(std::size_t index) const { return writesStopped || index > cut; }

    void notify()
    {
        // Queued: a waiter resumed from here would run inside the caller's change.
        auto woken = std::exchange(changed, std::make_shared<Wakeup>());
        QMetaObject::invokeMethod(woken.get(), [woken] { woken->wake(); }, Qt::QueuedConnection);
    }

    // The first session to fail in the order of `ids` ends what is written: those after it are
    // dropped, whatever they brought, as one after another would not have started them; those
    // before it go on to their end.
    void pagingFailed(std::size_t index, std::exception_ptr error)
    {
        sessions[index].done = sessions[index].failed = true;
        if (index < cut && !writesStopped) {
            cut = index;
            failure = std::move(error);
        }
        dropStopped();
        take();
        notify();
    }

    // The failed batch's rows are gone, and the fetched ones go too.
    void writeFailed(std::exception_ptr error)
    {
        writesStopped = true;
        failure = std::move(error);
        held -= pending.rows.size();
        pending = {};
        dropStopped();
        notify();
    }

    void dropStopped()
    {
        for (std::size_t i = 0; i < sessions.size(); ++i)
            if (stopped(i)) {
                held -= sessions[i].rows.size();
                sessions[i].rows = {};
            }
    }

    // Moves the rows next in the order of `ids` to the pending write, up to one write's rows, and
    // the times that follow its last row.
    void take()
    {
        const auto headBefore = head;
        while (head < sessions.size() && !stopped(head)) {
            auto& session = sessions[head];
            if (pending.rows.empty())
                pending.rows.reserve(std::min(rowsPerWrite, session.rows.size()));
            const auto count = std::min(rowsPerWrite - pending.rows.size(), session.rows.size());
            const auto end = session.rows.begin() + static_cast<std::ptrdiff_t>(count);
            std::move(session.rows.begin(), end, std::back_inserter(pending.rows));
            session.rows.erase(session.rows.begin(), end);
            if (!session.done || !session.rows.empty())
                break;
            // Its time goes with its last rows and is written after them: a session with that time
            // is whole. A failed one keeps the time of the sync's start.
            if (!session.failed)
                pending.sessions.push_back({ids[head], session.updatedAt});
            session.rows = {};
            ++head;
        }
        if (head != headBefore)
            notify();
    }

    // The pending write is full, and what comes after it is a row or nothing: the times that
    // follow its last row are in it.
    bool fullWriteReady() const
    {
        return pending.rows.size() >= rowsPerWrite
               && (head >= sessions.size() || stopped(head) || !sessions[head].rows.empty());
    }
};

MessageRepositoryImpl::MessageRepositoryImpl(std::shared_ptr<YoxDatabase> database,
                                             std::shared_ptr<OpenAiSessionDao> sessionDao,
                                             std::shared_ptr<MessageDao> messageDao, std::shared_ptr<YoxApi> api,
                                             std::shared_ptr<SessionStateDataSource> sessionState)
    : database_(std::move(database)), sessionDao_(std::move(sessionDao)), messageDao_(std::move(messageDao)),
      api_(std::move(api)), sessionState_(std::move(sessionState))
{
    // A store that cannot be opened is reported at start, not at the first message.
    database_->openSoon();
}

MessageRepositoryImpl::~MessageRepositoryImpl() { *alive_ = false; }

db::WatchStream<std::vector<Message>> MessageRepositoryImpl::getMessagesStream()
{
    return messageDao_->getMessageStream().map(eachRowThrough<MessageEntity>(messageMapper_));
}

db::WatchStream<std::vector<MessageSession>> MessageRepositoryImpl::getMessageSessionsStream()
{
    bool started = false;
    auto sync = startSync(started);
    if (started)
        runDetached(runSync(sync));
    return sessionDao_->getMessageSessions().map(eachRowThrough<OpenAISessionEntity>(sessionMapper_));
}

bool MessageRepositoryImpl::syncRunning() const { return sync_ && !sync_->finished; }

std::shared_ptr<MessageRepositoryImpl::Sync> MessageRepositoryImpl::startSync(bool& started)
{
    // Only one sync at a time; a sync of an account that has since signed out is not joined.
    started = !sync_ || sync_->finished || sync_->generation != database_->generation();
    if (started) {
        sync_ = std::make_shared<Sync>();
        sync_->generation = database_->generation();
    }
    return sync_;
}

QCoro::Task<void> MessageRepositoryImpl::syncHistory()
{
    bool started = false;
    auto sync = startSync(started);
    if (started)
        runDetached([](MessageRepositoryImpl* self, std::shared_ptr<Sync> s) -> QCoro::Task<void> {
            try {
                co_await self->runSync(s);
            } catch (...) {
                // The failure is kept in the sync and raised to those who wait for it.
            }
        }(this, sync));
    if (!sync->finished)
        co_await sync->done->wait(std::chrono::hours(24));
    if (sync->error)
        std::rethrow_exception(sync->error);
}

QCoro::Task<void> MessageRepositoryImpl::runSync(std::shared_ptr<Sync> sync)
{
    try {
        co_await fetchUserSessionsAndMessages(sync->generation);
    } catch (const SyncSuperseded&) {
        LogService::info("History sync stopped: the local store was cleared");
    } catch (...) {
        sync->error = std::current_exception();
    }
    sync->finished = true;
    sync->done->wake();
    if (sync->error)
        std::rethrow_exception(sync->error);
}

void MessageRepositoryImpl::requireGeneration(std::uint64_t generation) const
{
    if (database_->generation() != generation)
        throw SyncSuperseded{};
}

QCoro::Task<void> MessageRepositoryImpl::fetchUserSessionsAndMessages(std::uint64_t generation)
{
    std::vector<std::string> ids;
    std::optional<std::string> cursor;
    std::set<std::string> seen;
    for (int page = 0;; ++page) {
        if (page == maxPages) {
            LogService::warning("History sync: more than " + std::to_string(maxPages)
                                + " pages of sessions; the rest is left out");
            break;
        }
        auto result = co_await api_->listOpenaiSessions(cursor);
        ids.insert(ids.end(), result.sessionIds.begin(), result.sessionIds.end());
        if (!result.nextCursor)
            break;
        if (!seen.insert(*result.nextCursor).second) {
            LogService::warning("History sync: the backend repeated a session cursor; paging stops");
            break;
        }
        cursor = result.nextCursor;
    }

    std::vector<OpenAISessionEntity> sessions;
    sessions.reserve(ids.size());
    const auto now = std::chrono::system_clock::now();
    for (const auto& id : ids)
        sessions.push_back({id, now});
    requireGeneration(generation);
    co_await sessionDao_->addMessageSessions(std::move(sessions));

    // A few sessions are fetched at once, each page after the one before. What they bring is
    // written in the order of the ids, as one session after another would leave it, and in a few
    // large batches rather than a write per page: each write is a transaction the disk has to
    // settle. Fetchers ahead of the first unfinished session wait rather than pile rows up.
    // Every sync fetches every session, so one that a failure left short is fetched again.
    auto fetches = std::make_shared<SessionFetches>();
    fetches->ids = std::move(ids);
    fetches->sessions.resize(fetches->ids.size());
    fetches->rowsPerWrite = rowsPerWrite_;
    mostRowsHeld_ = 0;
    std::vector<QCoro::Task<void>> fetchers;
    const auto fetcherCount = std::min(fetches->ids.size(), static_cast<std::size_t>(sessionsInFlight_));
    fetchers.reserve(fetcherCount);
    for (std::size_t i = 0; i < fetcherCount; ++i)
        fetchers.push_back(fetchSessionsInTurn(fetches, generation));
    for (auto& fetcher : fetchers)
        co_await std::move(fetcher);

    // What came before a failure is kept all the same.
    if (database_->generation() == generation)
        co_await writeFetched(fetches, generation, WriteWhat::everything);
    if (fetches->failure)
        std::rethrow_exception(fetches->failure);
}

std::size_t MessageRepositoryImpl::rowsHeldBound() const
{
    return 2 * rowsPerWrite_
           + static_cast<std::size_t>(sessionsInFlight_) * static_cast<std::size_t>(YoxApiImpl::messagesPageSize);
}

QCoro::Task<void> MessageRepositoryImpl::fetchSessionsInTurn(std::shared_ptr<SessionFetches> fetches,
                                                             std::uint64_t generation)
{
    while (!fetches->failure && fetches->nextToStart < fetches->ids.size()) {
        const auto index = fetches->nextToStart++;
        try {
            co_await fetchMessages(fetches, index, generation);
        } catch (...) {
            fetches->pagingFailed(index, std::current_exception());
        }
        co_await writeFetched(fetches, generation, WriteWhat::fullBatches);
    }
}

QCoro::Task<void> MessageRepositoryImpl::waitForRoom(std::shared_ptr<SessionFetches> fetches, std::size_t index,
                                                     std::uint64_t generation)
{
    const auto rowsPerWrite = fetches->rowsPerWrite;
    while (true) {
        requireGeneration(generation);
        if (fetches->stopped(index))
            co_return;
        if (index != fetches->head) {
            // Ahead of the head: at most a write's rows that cannot be written yet, so the head
            // keeps room for a batch of its own.
            if (fetches->held < 2 * rowsPerWrite && fetches->aheadOfHead() < rowsPerWrite)
                co_return;
        } else {
            if (fetches->held < 2 * rowsPerWrite)
                co_return;
            // The rows ahead fill the room: the head waits only for a write under way. A smaller
            // write would move where the writes are cut, so it goes on instead: what it brings
            // fills the pending write, which then goes out.
            if (!fetches->storing) {
                co_await writeFetched(fetches, generation, WriteWhat::fullBatches);
                co_return;
            }
        }
        auto changed = fetches->changed;
        co_await changed->wait(std::chrono::hours(24));
    }
}

QCoro::Task<void> MessageRepositoryImpl::writeFetched(std::shared_ptr<SessionFetches> fetches,
                                                      std::uint64_t generation, WriteWhat what)
{
    // The one writing takes up what the others bring meanwhile; it stops only below a full
    // batch, so a full one never waits for a writer.
    if (fetches->storing)
        co_return;
    fetches->storing = true;
    while (!fetches->writesStopped) {
        fetches->take();
        const bool any = !fetches->pending.rows.empty() || !fetches->pending.sessions.empty();
        if (!fetches->fullWriteReady() && !(what == WriteWhat::everything && any))
            break;
        Unstored batch = std::exchange(fetches->pending, {});
        fetches->writing = batch.rows.size();
        std::exception_ptr failure;
        try {
            co_await storeFetched(batch, generation);
        } catch (...) {
            failure = std::current_exception();
        }
        fetches->held -= fetches->writing;
        fetches->writing = 0;
        if (failure)
            fetches->writeFailed(failure);
        fetches->notify();
    }
    fetches->storing = false;
}

QCoro::Task<void> MessageRepositoryImpl::storeFetched(Unstored& unstored, std::uint64_t generation)
{
    // One transaction: a failed write stores none of its rows and none of its times.
    std::vector<MessageEntity> rows = std::exchange(unstored.rows, {});
    std::vector<OpenAISessionEntity> sessions = std::exchange(unstored.sessions, {});
    requireGeneration(generation);
    co_await messageDao_->addMessagesAndSessions(std::move(rows), std::move(sessions));
}

QCoro::Task<void> MessageRepositoryImpl::fetchMessages(std::shared_ptr<SessionFetches> fetches, std::size_t index,
                                                       std::uint64_t generation)
{
    const auto& sessionId = fetches->ids[index];
    std::optional<std::string> cursor;
    std::set<std::string> seen;
    for (int pageNumber = 0;; ++pageNumber) {
        if (pageNumber == maxPages) {
            LogService::warning("History sync: more than " + std::to_string(maxPages) + " pages of messages for "
                                + sessionId + "; the rest is left out");
            break;
        }
        co_await waitForRoom(fetches, index, generation);
        if (fetches->stopped(index))
            co_return;
        auto page = co_await api_->listMessagesForOpenaiSession(sessionId, cursor);
        auto earliest = std::chrono::system_clock::now();
        std::vector<MessageEntity> rows;
        rows.reserve(page.items.size());
        for (const auto& item : page.items) {
            auto row = messageMapper_.toDb(networkMapper_.fromNetwork(item));
            row.proToolsSessionName = item.proToolsSession.name;
            row.proToolsSessionPath = item.proToolsSession.path;
            if (row.createdAt < earliest)
                earliest = row.createdAt;
            rows.push_back(std::move(row));
        }
        requireGeneration(generation);
        if (fetches->stopped(index))
            co_return;
        auto& fetched = fetches->sessions[index];
        fetches->held += rows.size();
        mostRowsHeld_ = std::max(mostRowsHeld_, fetches->held);
        std::move(rows.begin(), rows.end(), std::back_inserter(fetched.rows));
        // The session's time is the earliest message of its last page.
        fetched.updatedAt = earliest;
        if (!page.nextCursor)
            break;
        if (!seen.insert(*page.nextCursor).second) {
            LogService::warning("History sync: the backend repeated a message cursor for " + sessionId
                                + "; paging stops");
            break;
        }
        cursor = page.nextCursor;
        // The head's rows are written as they come.
        co_await writeFetched(fetches, generation, WriteWhat::fullBatches);
    }
    fetches->sessions[index].done = true;
    fetches->take();
}

QCoro::Task<void> MessageRepositoryImpl::addMessages(std::vector<Message> messages, std::string sessionId)
{
    const auto state = co_await sessionState_->getCurrentSessionState();
    const auto session = co_await sessionForUpload(sessionId);
    std::vector<MessageEntity> rows;
    rows.reserve(messages.size());
    for (const auto& message : messages)
        rows.push_back(messageMapper_.toDb(message));
    // What the store refuses is still sent, and kept for the store: nothing typed is lost.
    if (co_await storeOrKeep(std::move(rows))) {
        try {
            co_await sessionDao_->updateSessionUpdateTime(sessionId, std::nullopt);
        } catch (const db::SqliteError& error) {
            LogService::w("The time of chat session " + sessionId + " was not updated", error.what());
        }
    }

    for (const auto& message : messages) {
        const auto body = networkMapper_.toNetwork(message, session, state);
        try {
            const auto reply = co_await api_->saveUserMessage(body);
            if (!reply.stored)
                LogService::warning("Message " + body.openAiSession.id + " not saved");
        } catch (const std::exception& error) {
            LogService::e("Error saving message: " + json::dumpSafe(body.toJson()), errorText(error));
        }
    }
}

namespace {

bool storeRefused(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::SqliteError&) {
        return true;
    } catch (const db::SchemaVersionError&) {
        return true;
    } catch (...) {
        return false;
    }
}

constexpr const char* kUnsavedNotice = "unsaved-messages";

} // namespace

QCoro::Task<MessageSession> MessageRepositoryImpl::sessionForUpload(std::string sessionId)
{
    std::exception_ptr failure;
    try {
        co_return sessionMapper_.fromDb(co_await sessionDao_->getMessageSessionById(sessionId));
    } catch (...) {
        failure = std::current_exception();
    }
    // A session with no row is an error of the caller; a store that cannot answer only means the
    // upload names the session without its stored time, which the upload does not carry.
    if (!storeRefused(failure))
        std::rethrow_exception(failure);
    LogService::w("The chat store did not answer for session " + sessionId + "; the messages are sent anyway",
                  errorText(failure));
    co_return MessageSession{sessionId, std::chrono::system_clock::now()};
}

QCoro::Task<bool> MessageRepositoryImpl::storeOrKeep(std::vector<MessageEntity> rows)
{
    std::vector<MessageEntity> batch = unsaved_;
    batch.insert(batch.end(), rows.begin(), rows.end());
    std::exception_ptr failure;
    try {
        co_await messageDao_->addMessage(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Only what this batch held: rows kept meanwhile stay for the next try.
        std::erase_if(unsaved_, [&](const MessageEntity& row) {
            return std::any_of(batch.begin(), batch.end(), [&](const MessageEntity& b) { return b == row; });
        });
        if (unsaved_.empty())
            NoticeLine::withdraw(kUnsavedNotice);
        co_return true;
    }
    if (!storeRefused(failure))
        std::rethrow_exception(failure);
    if (rows.empty()) {
        LogService::d("The chat store still refuses the kept messages: " + errorText(failure));
        co_return false;
    }
    unsaved_.insert(unsaved_.end(), rows.begin(), rows.end());
    LogService::e("The chat store refused " + std::to_string(rows.size())
                      + " message(s); they are sent and kept to be stored again every "
                      + std::to_string(storeRetryInterval_.count()) + " ms. To fix: close any other program that "
                        "holds the chat store, or free disk space.",
                  errorText(failure));
    NoticeLine::post(kUnsavedNotice, "Some messages are not saved on this computer yet; they were sent and are kept");
    if (!retrying_) {
        retrying_ = true;
        runDetached(retryUnsaved(alive_));
    }
    co_return false;
}

QCoro::Task<void> MessageRepositoryImpl::retryUnsaved(std::shared_ptr<bool> alive)
{
    while (true) {
        co_await delay(storeRetryInterval_);
        if (!*alive)
            co_return;
        if (unsaved_.empty())
            break;
        std::vector<MessageEntity> rows;
        bool stored = false;
        try {
            stored = co_await storeOrKeep(std::move(rows));
        } catch (const std::exception& error) {
            LogService::e("Storing the kept messages failed", errorText(error));
        }
        if (!*alive)
            co_return;
        if (stored)
            break;
    }
    retrying_ = false;
}

QCoro::Task<void> MessageRepositoryImpl::addMessageSession(MessageSession session)
{
    co_await sessionDao_->addMessageSession(sessionMapper_.toDb(session));
}

} // namespace tandrel
