#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tandrel::agents {

// The kind of a usage record: a realtime response, or a server command with its backend cost.
enum class SessionDataType { usage, serverCost };

constexpr auto enumTable(SessionDataType)
{
    return std::array{EnumEntry<SessionDataType>{SessionDataType::usage, "usage"},
                      EnumEntry<SessionDataType>{SessionDataType::serverCost, "serverCost"}};
}
constexpr std::string_view enumTypeName(SessionDataType) { return "SessionDataType"; }

// The local per-session account of what a conversation consumed.
class SessionUsage {
public:
    virtual ~SessionUsage() = default;

    // Appends one record to the session's file of that kind and updates the session's total; an
    // empty session id only warns.
    virtual QCoro::Task<void> saveSessionData(Json data, std::string realtimeSessionId, SessionDataType kind) = 0;
    // Remembers the size of the session configuration just sent, written with the next usage record.
    virtual QCoro::Task<void> recordMemoryProjectionSnapshot(std::int64_t chars, std::string realtimeSessionId) = 0;
};

} // namespace tandrel::agents
