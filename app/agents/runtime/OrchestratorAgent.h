#pragma once

#include "core/json/EnumTable.h"
#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

#include <array>
#include <string>
#include <string_view>

namespace tandrel::agents {

// The orchestrator's connection as the talk screen shows it.
enum class OpenAiConnectionState { disconnected, connecting, connected };

constexpr auto enumTable(OpenAiConnectionState)
{
    using E = EnumEntry<OpenAiConnectionState>;
    return std::array{E{OpenAiConnectionState::disconnected, "disconnected"},
                      E{OpenAiConnectionState::connecting, "connecting"},
                      E{OpenAiConnectionState::connected, "connected"}};
}
constexpr std::string_view enumTypeName(OpenAiConnectionState) { return "OpenAiConnectionState"; }

// The voice agent, as the realtime service starts and ends it.
class OrchestratorAgent {
public:
    virtual ~OrchestratorAgent() = default;

    // Publishes connecting, opens the voice conversation with the client secret and publishes
    // connected; with `greet` it then greets the user and completes once the greeting is
    // answered (a conversation brought back after a drop goes on without one). Raises every
    // failure.
    virtual QCoro::Task<void> connect(std::string token, bool greet) = 0;
    virtual QCoro::Task<void> disconnect() = 0;
    // connecting, then connected, per connect; no last value is kept.
    virtual BroadcastStream<OpenAiConnectionState>& openAiConnectionStateStream() = 0;
};

} // namespace tandrel::agents
