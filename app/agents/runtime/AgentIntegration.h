#pragma once

#include "core/json/EnumTable.h"
#include "core/streams/BroadcastStream.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace tandrel::agents {

class ToolExecutionState;

enum class ConversationPhase { idle, apiProcessing };

constexpr auto enumTable(ConversationPhase)
{
    using E = EnumEntry<ConversationPhase>;
    return std::array{E{ConversationPhase::idle, "idle"}, E{ConversationPhase::apiProcessing, "apiProcessing"}};
}
constexpr std::string_view enumTypeName(ConversationPhase) { return "ConversationPhase"; }

// The agents' shared session memory, as the realtime service feeds it.
class AgentIntegration {
public:
    virtual ~AgentIntegration() = default;

    // Stores the backend's session id; logs its own failures and never raises.
    virtual void updateSessionId(const std::string& sessionId) = 0;
    // Called with apiProcessing after a successful agent handover.
    virtual void setOnPhaseChanged(std::function<void(ConversationPhase)> callback) = 0;
    // What the tools are doing now; the window modes follow it.
    virtual BroadcastStream<ToolExecutionState>& toolExecutionStateStream() = 0;
};

} // namespace tandrel::agents
