#pragma once

#include "api/YoxApi.h"
#include "core/async/Wakeup.h"
#include "core/database/MessageDao.h"
#include "core/messages/Mappers.h"
#include "core/messages/MessageNetworkMapper.h"
#include "core/messages/MessageRepository.h"

#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

namespace tandrel {

// The message repository over the local store and the backend's history routes. It lives apart
// from the core library because it calls the backend client, which itself builds on the core.
class MessageRepositoryImpl : public MessageRepository {
public:
    MessageRepositoryImpl(std::shared_ptr<YoxDatabase> database, std::shared_ptr<OpenAiSessionDao> sessionDao,
                          std::shared_ptr<MessageDao> messageDao, std::shared_ptr<YoxApi> api,
                          std::shared_ptr<SessionStateDataSource> sessionState);
    ~MessageRepositoryImpl() override;

    db::WatchStream<std::vector<Message>> getMessagesStream() override;
    db::WatchStream<std::vector<MessageSession>> getMessageSessionsStream() override;
    QCoro::Task<void> addMessages(std::vector<Message> messages, std::string sessionId) override;
    QCoro::Task<void> addMessageSession(MessageSession session) override;

    // Starts a history sync, or joins the one running for the current account, and completes
    // when it ends (raising its failure). getMessageSessionsStream() starts one the same way.
    QCoro::Task<void> syncHistory();
    bool syncRunning() const;

    // A backend that never ends its pages is cut off here, with a warning.
    static constexpr int maxPages = 10000;
    // Sessions whose messages are fetched at the same time, one request each: a far backend's
    // round trips overlap, while connections to it stay free for the conversation's requests.
    static constexpr int defaultSessionsInFlight = 5;
    void setSessionsInFlight(int count) { sessionsInFlight_ = std::max(1, count); }

    // Rows of the history in one write: each write is a transaction the disk has to settle.
    static constexpr std::size_t defaultRowsPerWrite = 10000;
    void setRowsPerWrite(std::size_t rows) { rowsPerWrite_ = std::max<std::size_t>(1, rows); }
    // The most fetched rows a sync holds before they are written, whatever the shape of the
    // history: two writes' worth, and a page in flight for each session fetched at once.
    std::size_t rowsHeldBound() const;
    // The most fetched and unwritten rows the last sync (or the running one) held at once.
    std::size_t mostRowsHeld() const { return mostRowsHeld_; }

    // How often messages the store refused are offered to it again.
    void setStoreRetryInterval(std::chrono::milliseconds interval) { storeRetryInterval_ = interval; }
    // Messages sent but not yet in the local store.
    std::size_t unsavedCount() const { return unsaved_.size(); }

private:
    struct Sync;
    struct SessionFetches;

    std::shared_ptr<Sync> startSync(bool& started);
    QCoro::Task<void> runSync(std::shared_ptr<Sync> sync);
    QCoro::Task<void> fetchUserSessionsAndMessages(std::uint64_t generation);
    // Fetches one session's pages into `fetches`, each page after the one before.
    QCoro::Task<void> fetchMessages(std::shared_ptr<SessionFetches> fetches, std::size_t index,
                                    std::uint64_t generation);
    // Takes the next session not yet started until none is left or one has failed.
    QCoro::Task<void> fetchSessionsInTurn(std::shared_ptr<SessionFetches> fetches, std::uint64_t generation);
    // Before each page: a session ahead of the first unfinished one waits while its fetch would
    // hold too many rows; the first unfinished one waits only for a write under way.
    QCoro::Task<void> waitForRoom(std::shared_ptr<SessionFetches> fetches, std::size_t index,
                                  std::uint64_t generation);
    enum class WriteWhat { fullBatches, everything };
    // Writes what is next in the order of the ids, by one fetcher at a time.
    QCoro::Task<void> writeFetched(std::shared_ptr<SessionFetches> fetches, std::uint64_t generation,
                                   WriteWhat what);
    // Fetched sessions and messages not stored yet.
    struct Unstored {
        std::vector<OpenAISessionEntity> sessions;
        std::vector<MessageEntity> rows;
    };
    QCoro::Task<void> storeFetched(Unstored& unstored, std::uint64_t generation);
    void requireGeneration(std::uint64_t generation) const;
    QCoro::Task<MessageSession> sessionForUpload(std::string sessionId);
    // Stores the rows, after those still waiting; when the store refuses, keeps them all for
    // the retry. True when stored.
    QCoro::Task<bool> storeOrKeep(std::vector<MessageEntity> rows);
    QCoro::Task<void> retryUnsaved(std::shared_ptr<bool> alive);

    std::shared_ptr<YoxDatabase> database_;
    std::shared_ptr<OpenAiSessionDao> sessionDao_;
    std::shared_ptr<MessageDao> messageDao_;
    std::shared_ptr<YoxApi> api_;
    std::shared_ptr<SessionStateDataSource> sessionState_;
    MessageSessionDbMapper sessionMapper_;
    MessageDbMapper messageMapper_;
    MessageNetworkMapper networkMapper_;
    std::shared_ptr<Sync> sync_;
    int sessionsInFlight_ = defaultSessionsInFlight;
    std::size_t rowsPerWrite_ = defaultRowsPerWrite;
    std::size_t mostRowsHeld_ = 0;
    std::vector<MessageEntity> unsaved_;
    bool retrying_ = false;
    std::chrono::milliseconds storeRetryInterval_ = std::chrono::seconds(10);
    // Cleared in the destructor: a retry that wakes after it ends there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandrel
