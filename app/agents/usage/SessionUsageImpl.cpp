/*
 * Writes each session's usage as JSON lists of records plus a running total file, and caches
 * memory snapshots until a usage record carries them. Each coroutine method does all its work
 * before its only co_return. A save updates the total first and then appends the record. Each step
 * catches its own exceptions, so a failed total still lets the record be written, and the reverse.
 * A file that does not read as expected is moved aside, or it is left untouched and the update
 * dropped when that move fails.
 */
#include "SessionUsageImpl.h"

#include "agents/support/SafeFiles.h"
#include "agents/support/TimeText.h"

#include "core/log/LogService.h"
#include "core/log/StackTrace.h"
#include "core/paths/AppPaths.h"

#include <algorithm>

namespace tandrel::agents {

namespace fs = std::filesystem;

namespace {

// Function-local static holding the process-wide account. instance() fills it on first use and
// resetInstance() empties it, so the next instance() builds a fresh one.
std::unique_ptr<SessionUsageImpl>& instanceSlot()
{
    static std::unique_ptr<SessionUsageImpl> slot;
    return slot;
}

fs::path usageRoot()
{
    // Every session's files live in one subfolder of this root, named by the file-safe id.
    return fs::path(AppPaths::documents()) / "Tandrel" / "SessionUsage";
}

// The id as it may stand in a folder or file name.
std::string fileSafeId(const std::string& sessionId)
{
    // Every path helper passes the id through here, so the folder and file names always agree for
    // one session.
    return safeSegment(sessionId, "unknown_session");
}

Json memberOrNull(const Json& data, std::string_view key)
{
    // A non-object payload yields null for each field rather than throwing, so a record always
    // keeps all its keys.
    if (!data.is_object())
        return nullptr;
    const Json* value = json::find(data, key);
    return value ? *value : Json(nullptr);
}

std::string trimmed(const std::string& text)
{
    // Strips spaces, tabs, CR and LF at both ends, and an all-blank text becomes empty. For
    // example, two spaces, [1] and a newline give [1].
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

SessionUsageImpl& SessionUsageImpl::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<SessionUsageImpl>();
    return *slot;
}

void SessionUsageImpl::resetInstance()
{
    instanceSlot().reset();
}

std::string SessionUsageImpl::timeText() const
{
    // An injected clock, when set, supplies the time. Otherwise the system clock is read.
    return localTimeText(m_clock ? m_clock() : std::chrono::system_clock::now());
}

fs::path SessionUsageImpl::sessionFolder(const std::string& sessionId) const
{
    return usageRoot() / fileSafeId(sessionId);
}

fs::path SessionUsageImpl::usageFile(const std::string& sessionId) const
{
    return sessionFolder(sessionId) / ("rt-usage-" + fileSafeId(sessionId) + ".json");
}

fs::path SessionUsageImpl::serverFile(const std::string& sessionId) const
{
    return sessionFolder(sessionId) / ("server-" + fileSafeId(sessionId) + ".json");
}

fs::path SessionUsageImpl::totalFile(const std::string& sessionId) const
{
    return sessionFolder(sessionId) / ("total-usage-" + fileSafeId(sessionId) + ".json");
}

fs::path SessionUsageImpl::makeSessionFolder(const std::string& sessionId) const
{
    return makeFolderInside(usageRoot(), fileSafeId(sessionId));
}

std::optional<MemorySnapshot> SessionUsageImpl::cachedProjection(const std::string& sessionId) const
{
    const auto found = m_projections.find(sessionId);
    if (found == m_projections.end())
        return std::nullopt;
    return found->second;
}

QCoro::Task<void> SessionUsageImpl::saveSessionData(Json data, std::string realtimeSessionId, SessionDataType kind)
{
    // No co_await precedes the work, so it reads and writes its files in one uninterrupted
    // stretch.
    saveSessionDataNow(data, realtimeSessionId, kind);
    co_return;
}

QCoro::Task<void> SessionUsageImpl::updateTotalUsage(std::string sessionId, std::optional<Json> usageData,
                                                     std::optional<Json> serverData)
{
    updateTotalUsageNow(sessionId, usageData, serverData);
    co_return;
}

void SessionUsageImpl::saveSessionDataNow(const Json& data, const std::string& sessionId, SessionDataType kind)
{
    // An empty id saves nothing, neither total nor record; only a warning is logged.
    if (sessionId.empty()) {
        LogService::w("Cannot save session data: empty sessionId");
        return;
    }
    try {
        if (kind == SessionDataType::usage)
            updateTotalUsageNow(sessionId, data, std::nullopt);
        else
            updateTotalUsageNow(sessionId, std::nullopt, data);
    } catch (const std::exception& error) {
        LogService::e("Error updating total usage", error.what());
    }

    const auto time = timeText();
    try {
        const auto record
            = kind == SessionDataType::usage ? usageRecord(data, sessionId, time) : serverCostRecord(data, time);
        makeSessionFolder(sessionId);
        const auto path = kind == SessionDataType::usage ? usageFile(sessionId) : serverFile(sessionId);
        // Logged only when the record was written, because a dropped record has already logged its
        // own warning.
        if (appendRecord(path, record))
            LogService::d(std::string(enumName(kind)) + " data saved to: " + path.string());
    } catch (const std::exception& error) {
        LogService::e("Failed to save session data: " + std::string(error.what()));
    }
}

Json SessionUsageImpl::usageRecord(const Json& data, const std::string& sessionId, const std::string& time)
{
    Json record = Json::object();
    record["object"] = memberOrNull(data, "object");
    record["conversation_id"] = memberOrNull(data, "conversation_id");
    record["id"] = memberOrNull(data, "id");
    record["usage"] = memberOrNull(data, "usage");
    record["timestamp"] = time;
    // The snapshot goes with the first response recorded after it, and only with that one.
    if (const auto found = m_projections.find(sessionId); found != m_projections.end()) {
        record["memory"] = Json{{"projection", found->second.toJson()}};
        m_projections.erase(found);
        // Keeps the order list in step with the map. A leftover id there would count toward the
        // cap and could later evict a newer snapshot for the same session.
        m_projectionOrder.erase(std::remove(m_projectionOrder.begin(), m_projectionOrder.end(), sessionId),
                                m_projectionOrder.end());
    }
    return record;
}

Json SessionUsageImpl::serverCostRecord(const Json& data, const std::string& time)
{
    Json record = Json::object();
    record["object"] = "server.cost";
    record["timestamp"] = time;
    record["tool_name"] = memberOrNull(data, "tool_name");
    record["cost"] = memberOrNull(data, "cost");
    record["time"] = memberOrNull(data, "time");
    record["operation_count"] = memberOrNull(data, "operation_count");
    const Json usage = memberOrNull(data, "usage");
    // A usage that is present but not an object, such as a number, is stored as null.
    record["usage"] = usage.is_object() ? usage : Json(nullptr);
    return record;
}

std::optional<std::string> SessionUsageImpl::appendedRecordText(std::string_view fileText, const Json& record)
{
    // Worked example: a file holding [, a newline, {a} and ] loses its bracket, ends in }, and
    // takes a comma. It becomes the old list plus a newline, the record and ]. An empty or blank
    // file, [ ], or a lone ] all give [, a newline, the record and ].
    const auto text = trimmed(std::string(fileText));
    std::string prefix;
    if (!text.empty()) {
        // Any text not ending in ], such as a cut-off list or a bare object, is refused rather
        // than extended into invalid JSON.
        if (text.back() != ']')
            return std::nullopt;
        // White space before the bracket goes too: "[ ]" is an empty list that takes no comma.
        prefix = trimmed(text.substr(0, text.size() - 1));
        if (!prefix.empty() && prefix.back() != '[')
            prefix += ',';
    }
    if (prefix.empty())
        prefix = "[";
    return prefix + "\n" + json::dumpSafe(record, 2) + "]";
}

bool SessionUsageImpl::appendRecord(const fs::path& path, const Json& record)
{
    auto text = appendedRecordText(fs::exists(path) ? readWholeFile(path) : std::string(), record);
    if (!text) {
        // Not a list we wrote: kept beside, and the file starts again with this record. One that
        // cannot be kept is not written over: the record goes instead.
        const auto aside = moveAside(path, timeText());
        if (!aside) {
            LogService::w("Session usage file was not a list and could not be moved aside; the record is dropped: "
                              + path.string(),
                          aside.error);
            return false;
        }
        LogService::w("Session usage file was not a list; moved aside to: " + aside.path);
        text = appendedRecordText({}, record);
    }
    // Each append rewrites the whole file, so its cost grows with the number of records already in
    // it.
    writeFileAtomically(path, *text);
    return true;
}

std::optional<SessionTotalUsage> SessionUsageImpl::readTotalUsage(std::string_view fileText,
                                                                  const std::string& sessionId)
{
    // A parse failure, or valid JSON that is not an object such as a list, counts as unreadable.
    const auto parsed = json::tryParse(fileText);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    // Keys missing from the file take the values of a fresh total, so a file with fewer keys still
    // reads.
    return SessionTotalUsage::fromJson(*parsed, SessionTotalUsage::initial(sessionId));
}

void SessionUsageImpl::updateTotalUsageNow(const std::string& sessionId, const std::optional<Json>& usageData,
                                           const std::optional<Json>& serverData)
{
    try {
        const auto path = totalFile(sessionId);
        auto total = SessionTotalUsage::initial(sessionId);
        // A missing or empty file starts from a fresh total stamped now, without moving anything
        // aside.
        if (fs::exists(path) && fs::file_size(path) > 0) {
            if (auto read = readTotalUsage(readWholeFile(path), sessionId)) {
                total = std::move(*read);
            } else if (const auto aside = moveAside(path, timeText())) {
                LogService::w("Error parsing total usage file, creating new");
            } else {
                // Not written over: what it held may be the only account of the session so far.
                LogService::w("Error parsing total usage file, and it could not be moved aside; the total is not "
                              "updated: " + path.string(),
                              aside.error);
                return;
            }
        }
        if (usageData)
            total.addUsage(*usageData);
        if (serverData)
            total.addServerData(*serverData);
        makeSessionFolder(sessionId);
        writeFileAtomically(path, json::dumpSafe(total.toJson(), 2));
        LogService::d("Updated total usage for session: " + sessionId);
    } catch (const std::exception& error) {
        // Any exception from reading, parsing or writing ends the update here with the stack
        // logged. The caller carries on with the record.
        LogService::e("Failed to update total usage", error.what(), currentStackTrace());
    }
}

QCoro::Task<void> SessionUsageImpl::recordMemoryProjectionSnapshot(std::int64_t chars, std::string realtimeSessionId)
{
    try {
        auto snapshot = MemorySnapshot::ofChars(chars);
        LogService::d("Recorded memory projection snapshot (cached for embedding) for session: "
                      + realtimeSessionId);
        // Only a session not yet cached takes a new slot. A second snapshot for the same id
        // replaces the first and keeps its place in the order. For example, with 64 sessions
        // cached, a 65th evicts the oldest id's snapshot.
        if (m_projections.find(realtimeSessionId) == m_projections.end()) {
            if (m_projectionOrder.size() >= maxCachedProjections) {
                m_projections.erase(m_projectionOrder.front());
                m_projectionOrder.pop_front();
            }
            m_projectionOrder.push_back(realtimeSessionId);
        }
        m_projections[realtimeSessionId] = std::move(snapshot);
    } catch (const std::exception& error) {
        LogService::e("Failed to record memory snapshot", error.what());
    }
    co_return;
}

} // namespace tandrel::agents
