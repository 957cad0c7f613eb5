#pragma once

#include "agents/memory/SessionState.h"

#include "api/entity/IsoDateTime.h"
#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

// One tool that was run.
struct CommandHistoryEntry {
    std::string name;
    Json params = Json::object();
    // Local time, written without a zone.
    IsoDateTime timestamp;
    bool success = false;
    std::string message;
    std::optional<std::string> agentName;

    bool operator==(const CommandHistoryEntry&) const = default;

    static constexpr auto jsonFields()
    {
        using S = CommandHistoryEntry;
        return std::tuple{field("name", &S::name),           field("params", &S::params),
                          field("timestamp", &S::timestamp), field("success", &S::success),
                          field("message", &S::message),     field("agentName", &S::agentName)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const;
};

// The user's defaults; the system only ever uses the instance with all three absent.
struct UserPreferences {
    std::optional<std::string> defaultBitDepth;
    std::optional<std::string> defaultSampleRate;
    std::optional<std::string> defaultTrackType;

    bool operator==(const UserPreferences&) const = default;

    static constexpr auto jsonFields()
    {
        using S = UserPreferences;
        return std::tuple{field("defaultBitDepth", &S::defaultBitDepth),
                          field("defaultSampleRate", &S::defaultSampleRate),
                          field("defaultTrackType", &S::defaultTrackType)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const;
};

// The memory handed to every tool executor.
struct SessionMemory {
    // Oldest first.
    std::vector<CommandHistoryEntry> commandHistory;
    std::optional<SessionState> sessionState;
    UserPreferences userPreferences;
    // The backend session id.
    std::optional<std::string> sessionId;

    bool operator==(const SessionMemory&) const = default;

    struct Changes {
        std::optional<std::vector<CommandHistoryEntry>> commandHistory;
        std::optional<SessionState> sessionState;
        std::optional<std::string> sessionId;
    };
    // Always carries the default preferences.
    SessionMemory copyWith(Changes changes) const;

    static constexpr auto jsonFields()
    {
        using S = SessionMemory;
        return std::tuple{field("commandHistory", &S::commandHistory), field("sessionState", &S::sessionState),
                          field("userPreferences", &S::userPreferences), field("sessionId", &S::sessionId)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const;
};

// The compact memory of the voice conversation.
struct OptimizedSessionMemory {
    static constexpr std::size_t maxInteractions = 10;

    // Newest first, at most maxInteractions.
    std::vector<CommandHistoryEntry> recentInteractions;
    std::optional<SessionState> currentSessionState;
    // The realtime session id.
    std::optional<std::string> sessionId;

    bool operator==(const OptimizedSessionMemory&) const = default;

    static constexpr auto jsonFields()
    {
        using S = OptimizedSessionMemory;
        return std::tuple{field("recentInteractions", &S::recentInteractions),
                          field("currentSessionState", &S::currentSessionState), field("sessionId", &S::sessionId)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const;
};

// The content of the per-turn session-state message.
struct SessionUpdatePayload {
    static constexpr std::size_t maxInteractions = 3;

    // The newest ones, newest first.
    std::vector<CommandHistoryEntry> recentInteractions;
    SessionState fullSessionState;
    // Present when long lists of the state were cut to keep the message small: a note and, per
    // cut list, its total and how many are shown ({"note":…,"clips":{"total":…,"shown":…}}).
    std::optional<Json> sessionStateCut;
    Json sessionStateDiff = Json::object();
    std::string sessionId = "unknown_session";
    bool isFullStateUpdate = true;

    bool operator==(const SessionUpdatePayload&) const = default;

    static constexpr auto jsonFields()
    {
        using S = SessionUpdatePayload;
        return std::tuple{field("recentInteractions", &S::recentInteractions),
                          field("fullSessionState", &S::fullSessionState),
                          field("sessionStateCut", &S::sessionStateCut, FieldRule::OmitIfAbsent),
                          field("sessionStateDiff", &S::sessionStateDiff), field("sessionId", &S::sessionId),
                          field("isFullStateUpdate", &S::isFullStateUpdate)};
    }

    Json toJson() const { return recordToJson(*this); }
    // The compact JSON text of toJson(), written directly: the per-turn message of a large
    // session is megabytes of small objects.
    std::string toJsonText() const;
    std::string toString() const;
};

} // namespace tandrel::agents
