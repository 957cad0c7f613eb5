#pragma once

#include "api/YoxApi.h"
#include "core/async/Wakeup.h"
#include "core/database/MessageDao.h"
#include "core/messages/Mappers.h"
#include "core/messages/MessageNetworkMapper.h"
#include "core/messages/MessageRepository.h"

#include <QPointer>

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

private:
    struct Sync;

    std::shared_ptr<Sync> startSync(bool& started);
    QCoro::Task<void> runSync(std::shared_ptr<Sync> sync);
    QCoro::Task<void> fetchUserSessionsAndMessages(std::uint64_t generation);
    // One session's messages and the time its row takes.
    struct FetchedSession {
        std::vector<MessageEntity> rows;
        DateTime updatedAt = std::chrono::system_clock::now();
    };
    QCoro::Task<FetchedSession> fetchMessages(std::string sessionId, std::uint64_t generation);
    // Fetched sessions and messages not stored yet.
    struct Unstored {
        std::vector<OpenAISessionEntity> sessions;
        std::vector<MessageEntity> rows;
    };
    static constexpr std::size_t rowsPerWrite = 10000;
    QCoro::Task<void> storeFetched(Unstored& unstored);
    void requireGeneration(std::uint64_t generation) const;

    std::shared_ptr<YoxDatabase> database_;
    std::shared_ptr<OpenAiSessionDao> sessionDao_;
    std::shared_ptr<MessageDao> messageDao_;
    std::shared_ptr<YoxApi> api_;
    std::shared_ptr<SessionStateDataSource> sessionState_;
    MessageSessionDbMapper sessionMapper_;
    MessageDbMapper messageMapper_;
    MessageNetworkMapper networkMapper_;
    std::shared_ptr<Sync> sync_;
};

} // namespace tandrel
