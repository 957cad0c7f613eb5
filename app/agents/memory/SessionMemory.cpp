/*
 * Implements the memory records' text forms and the custom JSON codec of SessionState.
 * SessionState has two JSON paths: the Json tree from JsonCodec::write, and compact text appended
 * directly by appendJsonText. Both apply the same two exceptions to the plain record fields, so a
 * change to one needs the same change in the other. SessionUpdatePayload::toJsonText writes
 * through the same text writer and hands its state field to appendJsonText. read undoes write's
 * two exceptions before the generic record reader runs.
 */
#include "SessionMemory.h"

#include "agents/support/JsonTextWriter.h"
#include "agents/support/RecordText.h"

namespace tandrel::agents {

Json SessionState::toJson() const
{
    return JsonCodec<SessionState>::write(*this);
}

void SessionState::appendJsonText(std::string& out) const
{
    // The same two exceptions as the codec: {} for no selection, the options in their wrapping.
    jsontext::appendRecord(out, *this, [&](std::string_view key) {
        // In this callback, returning true after writing means the value was written here;
        // returning false leaves the key to the default writing.
        if (key == "timeLineSelectionTicks" && !timeLineSelectionTicks) {
            out += "{}";
            return true;
        }
        if (key == "editModeOptions" && editModeOptions) {
            // EditModeOptions::toJson supplies its own wrapping object.
            out += json::dumpSafe(editModeOptions->toJson());
            return true;
        }
        return false;
    });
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
    // A change replaces a field only when it is present. userPreferences is never copied, so the
    // copy always has the defaults.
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

std::string SessionUpdatePayload::toJsonText() const
{
    std::string out;
    // A capacity guess: 256 bytes plus 300 per track and 600 per clip. For example, 10 tracks and
    // 20 clips reserve 256 + 3,000 + 12,000 = 15,256 bytes.
    out.reserve(256 + fullSessionState.tracks.size() * 300 + fullSessionState.clips.size() * 600);
    jsontext::appendRecord(out, *this, [&](std::string_view key) {
        if (key != "fullSessionState")
            return false;
        // Only the state field takes the custom path; every other payload field is written the
        // default way.
        fullSessionState.appendJsonText(out);
        return true;
    });
    return out;
}

std::string SessionUpdatePayload::toString() const
{
    return recordText("SessionUpdatePayload", *this);
}

} // namespace tandrel::agents

namespace tandrel {

Json JsonCodec<agents::SessionState>::write(const agents::SessionState& v)
{
    // The generic record first writes a missing selection and the options in plain form; the two
    // assignments below replace those values.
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
    // The copy is edited so the generic reader sees plain nulls where write put special forms.
    Json plain = v;
    // An empty value, as write gives for no selection, becomes null so it reads back as absent.
    if (const Json* selection = json::find(v, "timeLineSelectionTicks"); selection && selection->empty())
        plain["timeLineSelectionTicks"] = nullptr;
    std::optional<EditModeOptions> options;
    // A missing or null value leaves the options absent.
    if (const Json* wrapped = json::find(v, "editModeOptions"); wrapped && !wrapped->is_null())
        options = EditModeOptions::fromJson(*wrapped);
    // Always nulled so the record reader never parses the wrapped form; the options are set
    // afterwards from the separate parse.
    plain["editModeOptions"] = nullptr;
    auto state = recordFromJson<agents::SessionState>(plain, where);
    state.editModeOptions = std::move(options);
    return state;
}

} // namespace tandrel
