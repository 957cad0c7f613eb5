#pragma once

#include "agents/memory/SessionState.h"

#include "core/database/ChatRows.h"
#include "core/entities/ChatEnums.h"

#include <optional>
#include <string>

namespace tandrel {

// One chat message as the application speaks of it.
struct Message {
    std::string id;
    std::string openAiSessionId; // empty when unknown
    std::optional<std::string> proToolsSessionName;
    std::string content;
    MessageSenderType senderType = MessageSenderType::user;
    AgentModality modality = AgentModality::text;
    DateTime createdAt;

    bool operator==(const Message&) const = default;
    std::string toString() const;
};

// One chat session: the realtime session's id and its sort time.
struct MessageSession {
    std::string id;
    DateTime updatedAt;

    bool operator==(const MessageSession&) const = default;
    std::string toString() const;
};

// The agents' snapshot of the open DAW session; an upload reads its name (empty when the DAW
// cannot be asked).
using SessionState = agents::SessionState;

} // namespace tandrel
