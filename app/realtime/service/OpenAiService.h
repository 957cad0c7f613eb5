#pragma once

#include "agents/runtime/OrchestratorAgent.h"
#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

namespace tandrel::realtime {

// The application's entry to the voice conversation.
class OpenAiService {
public:
    virtual ~OpenAiService() = default;

    // Fetches a client secret and starts the orchestrator's conversation; never raises.
    virtual QCoro::Task<void> connect() = 0;
    // Ends the orchestrator's conversation.
    virtual QCoro::Task<void> disconnect() = 0;
    // The user signed out: ends the conversation, stops every fetch and reconnect, and forgets
    // the client secret.
    virtual QCoro::Task<void> signOut() = 0;
    // The orchestrator's own connection-state stream, passed through.
    virtual BroadcastStream<agents::OpenAiConnectionState>& openAiConnectionState() = 0;
};

} // namespace tandrel::realtime
