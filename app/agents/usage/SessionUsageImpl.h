#pragma once

#include "agents/runtime/SessionUsage.h"
#include "agents/usage/UsageRecords.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel::agents {

// The local per-session account of what a conversation consumed, in three files under
// Documents/Tandrel/SessionUsage/<session id>: the realtime responses, the server commands and
// the running total. Nothing here ever fails its caller: file trouble is logged and dropped. A
// file that does not read as ours is moved aside before it is begun anew; one that cannot be
// moved is never written over, and the record or total is dropped instead.
//
// Each save reads and rewrites its files without suspending, so saves for one session id run one
// after another and never lose a record or a total, whatever order callers start them in.
class SessionUsageImpl : public SessionUsage {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Sessions whose next usage record still waits for its projection snapshot.
    static constexpr std::size_t maxCachedProjections = 64;

    SessionUsageImpl() = default;

    // The one account of the process, made on first use.
    static SessionUsageImpl& instance();
    // Tests: forget the process-wide account (no save may be running).
    static void resetInstance();

    QCoro::Task<void> saveSessionData(Json data, std::string realtimeSessionId, SessionDataType kind) override;
    QCoro::Task<void> recordMemoryProjectionSnapshot(std::int64_t chars, std::string realtimeSessionId) override;
    QCoro::Task<void> updateTotalUsage(std::string sessionId, std::optional<Json> usageData,
                                       std::optional<Json> serverData);

    // The three files of a session (the folder name made safe from the id).
    std::filesystem::path sessionFolder(const std::string& sessionId) const;
    std::filesystem::path usageFile(const std::string& sessionId) const;
    std::filesystem::path serverFile(const std::string& sessionId) const;
    std::filesystem::path totalFile(const std::string& sessionId) const;

    std::optional<MemorySnapshot> cachedProjection(const std::string& sessionId) const;

    // The readers of what the files hold, apart from the files themselves.
    // A record file's text with `record` appended in the files' layout; nothing when the text is not
    // a list the appending could have written (the caller keeps it aside and starts again).
    static std::optional<std::string> appendedRecordText(std::string_view fileText, const Json& record);
    // The running total a total-usage file holds; nothing when the text is not a JSON object.
    static std::optional<SessionTotalUsage> readTotalUsage(std::string_view fileText, const std::string& sessionId);

    // The wall clock of the records' local time text.
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    void saveSessionDataNow(const Json& data, const std::string& sessionId, SessionDataType kind);
    void updateTotalUsageNow(const std::string& sessionId, const std::optional<Json>& usageData,
                             const std::optional<Json>& serverData);
    Json usageRecord(const Json& data, const std::string& sessionId, const std::string& timeText);
    static Json serverCostRecord(const Json& data, const std::string& timeText);
    // False, with a warning, when the record is dropped.
    bool appendRecord(const std::filesystem::path& path, const Json& record);
    std::filesystem::path makeSessionFolder(const std::string& sessionId) const;
    std::string timeText() const;

    Clock m_clock;
    std::map<std::string, MemorySnapshot> m_projections;
    // Session ids of m_projections, oldest first, to drop the oldest past the cap.
    std::deque<std::string> m_projectionOrder;
};

} // namespace tandrel::agents
