/*
 * Builds the log text of the voice agent state: each flag is written as true or false and each
 * enum as its type and value name joined by a dot, such as OpenAiConnectionState.disconnected.
 */
#include "presentation/talk/YoxAgentState.h"

namespace tandrel {

namespace {

template <class E>
std::string enumValueText(E value)
{
    return std::string(enumTypeName(value)) + "." + std::string(enumName(value));
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::string toString(const YoxAgentState& state)
{
    // dawConnectionState goes through its own toString overload rather than enumValueText, so its
    // text takes whatever form that overload gives.
    return std::string("YoxAgentState(isMicrophoneMuted: ") + boolText(state.isMicrophoneMuted) +
           ", isSpeakerMuted: " + boolText(state.isSpeakerMuted) +
           ", openAiConnectionState: " + enumValueText(state.openAiConnectionState) +
           ", dawConnectionState: " + toString(state.dawConnectionState) +
           ", orchestratorAgentState: " + enumValueText(state.orchestratorAgentState) + ")";
}

} // namespace tandrel
