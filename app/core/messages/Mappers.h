#pragma once

#include "core/database/ChatRows.h"
#include "core/messages/Message.h"

namespace tandrel {

class MessageDbMapper {
public:
    // An unknown session (empty id) is stored as NULL: an empty text would name a session row
    // that never exists, which fails once foreign keys are enforced.
    MessageEntity toDb(const Message& message) const;
    Message fromDb(const MessageEntity& row) const;
};

class MessageSessionDbMapper {
public:
    OpenAISessionEntity toDb(const MessageSession& session) const { return {session.id, session.updatedAt}; }
    MessageSession fromDb(const OpenAISessionEntity& row) const { return {row.id, row.updatedAt}; }
};

} // namespace tandrel
