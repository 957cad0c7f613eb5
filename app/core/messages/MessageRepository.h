#pragma once

#include "core/database/WatchStream.h"
#include "core/messages/Message.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace tandrel {

// The one way into the chat history: the local store, kept in step with the backend's.
class MessageRepository {
public:
    virtual ~MessageRepository() = default;

    // Every stored message, newest first.
    virtual db::WatchStream<std::vector<Message>> getMessagesStream() = 0;
    // Every stored session, newest first; also starts a history sync (or joins the running one).
    virtual db::WatchStream<std::vector<MessageSession>> getMessageSessionsStream() = 0;
    // Stores the messages, touches the session, then uploads each message.
    virtual QCoro::Task<void> addMessages(std::vector<Message> messages, std::string sessionId) = 0;
    virtual QCoro::Task<void> addMessageSession(MessageSession session) = 0;
};

// The open DAW session's snapshot, taken anew for every upload.
class SessionStateDataSource {
public:
    virtual ~SessionStateDataSource() = default;
    virtual QCoro::Task<SessionState> getCurrentSessionState() = 0;
};

} // namespace tandrel
