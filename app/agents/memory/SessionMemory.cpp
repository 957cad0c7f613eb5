#include "SessionMemory.h"

#include "agents/support/RecordText.h"

namespace tandrel::agents {

Json SessionState::toJson() const
{
    return JsonCodec<SessionState>::write(*this);
}

std::string SessionState::toString() const
{
    return recordText("SessionState", *this);
}

std::string CommandHistoryEntry::toString() const
{
    return recordText("CommandHistoryEntry", *this);
}

std::string UserPreferences::toString() const
{
    return recordText("UserPreferences", *this);
}

SessionMemory SessionMemory::copyWith(Changes changes) const
{
    SessionMemory copy;
    copy.commandHistory = changes.commandHistory ? std::move(*changes.commandHistory) : commandHistory;
    copy.sessionState = changes.sessionState ? std::move(changes.sessionState) : sessionState;
    copy.sessionId = changes.sessionId ? std::move(changes.sessionId) : sessionId;
    return copy;
}

std::string SessionMemory::toString() const
{
    return recordText("SessionMemory", *this);
}

std::string OptimizedSessionMemory::toString() const
{
    return recordText("OptimizedSessionMemory", *this);
}

std::string SessionUpdatePayload::toString() const
{
    return recordText("SessionUpdatePayload", *this);
}

} // namespace tandrel::agents

namespace tandrel {

Json JsonCodec<agents::SessionState>::write(const agents::SessionState& v)
{
    Json out = recordToJson(v);
    // Assigning an existing key keeps its place in the object.
    if (!v.timeLineSelectionTicks)
        out["timeLineSelectionTicks"] = Json::object();
    if (v.editModeOptions)
        out["editModeOptions"] = v.editModeOptions->toJson();
    return out;
}

agents::SessionState JsonCodec<agents::SessionState>::read(const Json& v, std::string_view where)
{
    if (!v.is_object())
        json::throwNotObject(where, v);
    Json plain = v;
    if (const Json* selection = json::find(v, "timeLineSelectionTicks"); selection && selection->empty())
        plain["timeLineSelectionTicks"] = nullptr;
    std::optional<EditModeOptions> options;
    if (const Json* wrapped = json::find(v, "editModeOptions"); wrapped && !wrapped->is_null())
        options = EditModeOptions::fromJson(*wrapped);
    plain["editModeOptions"] = nullptr;
    auto state = recordFromJson<agents::SessionState>(plain, where);
    state.editModeOptions = std::move(options);
    return state;
}

} // namespace tandrel
