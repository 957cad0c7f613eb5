#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string_view>

namespace tandrel {

// Who wrote a chat message. The table's texts are the backend's wire texts.
enum class MessageSenderType { assistant, user };

constexpr auto enumTable(MessageSenderType)
{
    return std::array{EnumEntry<MessageSenderType>{MessageSenderType::assistant, "assistant", "assistant"},
                      EnumEntry<MessageSenderType>{MessageSenderType::user, "user", "user"}};
}
constexpr std::string_view enumTypeName(MessageSenderType) { return "MessageSenderType"; }

// Whether a message was typed or spoken.
enum class AgentModality { text, voice };

constexpr auto enumTable(AgentModality)
{
    return std::array{EnumEntry<AgentModality>{AgentModality::text, "text", "text"},
                      EnumEntry<AgentModality>{AgentModality::voice, "voice", "voice"}};
}
constexpr std::string_view enumTypeName(AgentModality) { return "AgentModality"; }

} // namespace tandrel
