#pragma once

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "agents/runtime/OrchestratorAgent.h"
#include "core/json/JsonCodec.h"
#include "daw/connection/DAWConnectionState.h"

#include <string>
#include <tuple>

namespace tandrel {

// What the screens show of the voice agent. The microphone counts as muted until its stream says
// otherwise, so nothing looks open before the conversation is set up.
struct YoxAgentState {
    bool isMicrophoneMuted = true;
    bool isSpeakerMuted = false;
    agents::OpenAiConnectionState openAiConnectionState = agents::OpenAiConnectionState::disconnected;
    DAWConnectionState dawConnectionState = DAWConnectionState::disconnected;
    agents::OrchestratorAgentState orchestratorAgentState = agents::OrchestratorAgentState::idle;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("isMicrophoneMuted", &YoxAgentState::isMicrophoneMuted),
                          field("isSpeakerMuted", &YoxAgentState::isSpeakerMuted),
                          field("openAiConnectionState", &YoxAgentState::openAiConnectionState),
                          field("dawConnectionState", &YoxAgentState::dawConnectionState),
                          field("orchestratorAgentState", &YoxAgentState::orchestratorAgentState)};
    }
    bool operator==(const YoxAgentState&) const = default;
};

// "YoxAgentState(isMicrophoneMuted: true, isSpeakerMuted: false, openAiConnectionState:
// OpenAiConnectionState.disconnected, ...)".
std::string toString(const YoxAgentState& state);

} // namespace tandrel
