#pragma once

#include "core/database/YoxDatabase.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace tandrel {

// Every query of the messages table: one statement or one batch each, failures unchanged.
class MessageDao {
public:
    explicit MessageDao(std::shared_ptr<YoxDatabase> database) : database_(std::move(database)) {}

    // One batch: an insert-or-replace of each row, in list order.
    QCoro::Task<void> addMessage(std::vector<MessageEntity> messages);
    // The messages, then the sessions, in one transaction: a failing row stores none of them.
    QCoro::Task<void> addMessagesAndSessions(std::vector<MessageEntity> messages,
                                             std::vector<OpenAISessionEntity> sessions);
    // All messages, newest created_at first, then "assistant" before "user" within a second.
    db::WatchStream<std::vector<MessageEntity>> getMessageStream();

private:
    std::shared_ptr<YoxDatabase> database_;
};

// Every query of the sessions table.
class OpenAiSessionDao {
public:
    explicit OpenAiSessionDao(std::shared_ptr<YoxDatabase> database) : database_(std::move(database)) {}

    // All sessions, newest updated_at first.
    db::WatchStream<std::vector<OpenAISessionEntity>> getMessageSessions();
    // Fails when no session has this id.
    QCoro::Task<OpenAISessionEntity> getMessageSessionById(std::string id);
    QCoro::Task<void> addMessageSession(OpenAISessionEntity session);
    QCoro::Task<void> addMessageSessions(std::vector<OpenAISessionEntity> sessions);
    // Reads the row (failing when there is none), then queues an update of its time to `time`,
    // or now, and completes without waiting for the update; every later statement runs after it.
    // A failed update goes to the uncaught-error handler.
    QCoro::Task<void> updateSessionUpdateTime(std::string id, std::optional<DateTime> time);

private:
    std::shared_ptr<YoxDatabase> database_;
};

} // namespace tandrel
