/*
 * Collects one user request's log entries in a single process-wide JSON document, then writes it
 * to a file and, when a realtime session id is set, posts it to the backend. Values enter through
 * addToSessionPass, which caps keys and values per key; addEncodedLater stores a binary
 * placeholder whose encoder runs only when entries() or a save calls encodePending.
 * saveSessionPassAfterUserPrompt sets the final latency mark, adds the metrics, resolves a session
 * name and calls saveSessionPassJson. That save moves the document out and leaves m_entries empty
 * for the next request. The latency marks are fields of the metrics recorder, filled by mark()
 * with the time elapsed since startMetricsRecording.
 */
#include "SessionPassImpl.h"

#include "agents/memory/SessionInfoBuilder.h"
#include "agents/support/SafeFiles.h"
#include "agents/support/TimeText.h"

#include "api/http/HttpError.h"
#include "core/errors/AppError.h"
#include "core/json/RealText.h"
#include "core/log/LogService.h"
#include "core/paths/AppPaths.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <unistd.h>

#include <fstream>
#include <thread>

namespace tandrel::agents {

namespace {

// A function-local static, so the slot exists from its first use; instance() fills it lazily and
// resetInstance() empties it.
std::unique_ptr<SessionPassImpl>& instanceSlot()
{
    static std::unique_ptr<SessionPassImpl> slot;
    return slot;
}

// The machine's model: the platform's model identifier where there is one.
std::string deviceModel()
{
    // Falls back to the CPU architecture when this file is missing, unreadable or its first line
    // is empty.
    std::ifstream product("/sys/class/dmi/id/product_name");
    std::string line;
    if (product && std::getline(product, line) && !line.empty())
        return line;
    return QSysInfo::currentCpuArchitecture().toStdString();
}

std::string platformName()
{
#ifdef Q_OS_MACOS
    return "macOS";
#else
    return QSysInfo::productType().toStdString();
#endif
}

std::string physicalMemoryText()
{
    // sysconf returns -1 on failure, so either value at or below zero yields 0.0 and the text
    // "0.00 GB". With 4194304 pages of 4096 bytes the result is "16.00 GB".
    const auto pages = ::sysconf(_SC_PHYS_PAGES);
    const auto pageSize = ::sysconf(_SC_PAGE_SIZE);
    const double gib = pages > 0 && pageSize > 0
                           ? static_cast<double>(pages) * static_cast<double>(pageSize) / 1073741824.0
                           : 0.0;
    return json::fixedRealText(gib, 2) + " GB";
}

// The entry key: the name's reserved runs replaced, trimmed, blanks as "_", then the stamp.
std::string entryKeyFor(const std::string& sessionName, const std::string& stamp)
{
    // Worked example: "  My Mix  " with stamp "S" is trimmed to "My Mix" and becomes "My_Mix-S". A
    // blank name becomes "session-S". Only spaces are replaced; tabs inside the name stay.
    auto key = replaceReservedRuns(sessionName);
    const auto first = key.find_first_not_of(" \t\r\n");
    const auto last = key.find_last_not_of(" \t\r\n");
    key = first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
    for (auto& c : key)
        if (c == ' ')
            c = '_';
    if (key.empty())
        key = "session";
    return key + "-" + stamp;
}

} // namespace

SessionPassImpl::SessionPassImpl(AgentPromptMetricsRecorder::Clock stopwatchClock)
    : m_metrics(std::move(stopwatchClock))
{
}

SessionPassImpl& SessionPassImpl::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<SessionPassImpl>();
    return *slot;
}

void SessionPassImpl::resetInstance()
{
    instanceSlot().reset();
}

std::chrono::system_clock::time_point SessionPassImpl::now() const
{
    return m_clock ? m_clock() : std::chrono::system_clock::now();
}

void SessionPassImpl::addToSessionPass(const std::string& key, Json value)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        // The cap applies only to new keys, so existing keys still collect values once the
        // document is full. The warning is logged once per document, because saveSessionPassJson
        // clears m_warnedFull.
        if (m_entries.size() >= maxKeys) {
            if (!m_warnedFull)
                LogService::w("SessionPass is full; dropping new keys until it is saved");
            m_warnedFull = true;
            return;
        }
        m_entries[key] = std::move(value);
        return;
    }
    Json& stored = *found;
    // The second value for a key turns the stored scalar into a list. A first value that is
    // already an array is used as the list itself and is appended to.
    if (!stored.is_array()) {
        Json list = Json::array();
        list.push_back(std::move(stored));
        stored = std::move(list);
    }
    // At 500 values the oldest is erased before the new one is pushed, so the list stays at 500.
    if (stored.size() >= maxValuesPerKey)
        stored.erase(stored.begin());
    stored.push_back(std::move(value));
}

namespace {

// A placeholder is a binary value: nothing read from JSON text or built from a record is one.
constexpr std::uint8_t placeholderSubtype = 0x7d;

std::optional<std::size_t> placeholderIndex(const Json& value)
{
    if (!value.is_binary() || value.get_binary().subtype() != placeholderSubtype)
        return std::nullopt;
    const auto& bytes = value.get_binary();
    std::size_t index = 0;
    // Rebuilds the index from little-endian bytes, the inverse of placeholder(). Index 3 is stored
    // as 3 followed by zero bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        index |= static_cast<std::size_t>(bytes[i]) << (8 * i);
    return index;
}

Json placeholder(std::size_t index)
{
    std::vector<std::uint8_t> bytes(sizeof index);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(index >> (8 * i));
    return Json::binary(std::move(bytes), placeholderSubtype);
}

} // namespace

void SessionPassImpl::addEncodedLater(const std::string& key, Encoder encode)
{
    // The encoder is pushed first so that size()-1 is its own slot, and the placeholder carries
    // that index.
    m_pending.push_back(std::move(encode));
    addToSessionPass(key, placeholder(m_pending.size() - 1));
}

void SessionPassImpl::encodePending()
{
    if (m_pending.empty())
        return;
    const auto encode = [this](Json& value) {
        const auto index = placeholderIndex(value);
        if (!index)
            return;
        try {
            // at() throws for an index that no longer has an encoder; like an encoder failure, it
            // is caught and the value becomes null.
            value = m_pending.at(*index)();
        } catch (...) {
            LogService::e("Failed to encode a session pass value", errorText(std::current_exception()));
            value = nullptr;
        }
    };
    // Only top-level values and the items of top-level arrays are searched, which is where
    // addToSessionPass puts placeholders.
    for (auto& value : m_entries) {
        if (value.is_array()) {
            for (auto& item : value)
                encode(item);
        } else {
            encode(value);
        }
    }
    // Clearing restarts the numbering at 0. This is valid because every placeholder left in
    // m_entries was replaced above.
    m_pending.clear();
}

const Json& SessionPassImpl::entries()
{
    encodePending();
    return m_entries;
}

void SessionPassImpl::addCost(Json costs)
{
    addToSessionPass("cost", std::move(costs));
}

void SessionPassImpl::setRealtimeSessionId(std::string id)
{
    m_realtimeSessionId = std::move(id);
}

std::optional<std::string> SessionPassImpl::realtimeSessionId() const
{
    return m_realtimeSessionId;
}

QCoro::Task<void> SessionPassImpl::onToolRequestStarted(std::shared_ptr<DAWFacade> facade)
{
    // The flag is set before the await, so the request counts as active while the name is being
    // fetched.
    m_isToolRequestActive = true;
    auto name = co_await getCurrentSessionName(std::move(facade));
    m_currentSessionName = std::move(name);
}

void SessionPassImpl::onToolRequestCompleted()
{
    m_isToolRequestActive = false;
    m_currentSessionName.reset();
}

QCoro::Task<void> SessionPassImpl::saveSessionPassAfterUserPrompt(std::shared_ptr<DAWFacade> facade)
{
    // The order matters. The final mark and the stop come before saveMetrics, so that
    // "prompt_metrics" is in the document the save moves out.
    updateFinalResponseReceived();
    stopMetricsRecording();
    saveMetrics();

    // The name alone: the whole snapshot of a large session is many times the work.
    std::string name = co_await SessionInfoBuilder::sessionName(std::move(facade));
    // Fallback order: the facade's name, then the name captured when tools started, then
    // "unnamed_session".
    if (name.empty())
        name = m_currentSessionName.value_or("");
    if (name.empty())
        name = "unnamed_session";

    co_await saveSessionPassJson(std::move(name));
    // Runs only after the save returns; if gathering system facts throws, the request stays marked
    // active.
    onToolRequestCompleted();
}

void SessionPassImpl::addAgentRequest(const std::string& fromAgent, const std::string& toAgent,
                                      const std::string& text)
{
    Json speech = Json::object();
    // Example: fromAgent "a", toAgent "b" gives the key "agent(a)_to_agent(b)". All requests and
    // responses collect under the single "speech" key, up to 500 values.
    speech["agent(" + fromAgent + ")_to_agent(" + toAgent + ")"] = text;
    addToSessionPass("speech", std::move(speech));
}

void SessionPassImpl::addAgentResponse(const std::string& fromAgent, const std::string& toAgent,
                                       const std::string& text)
{
    Json speech = Json::object();
    speech["agent(" + fromAgent + ")_to_agent(" + toAgent + ")_response"] = text;
    addToSessionPass("speech", std::move(speech));
}

QCoro::Task<std::string> SessionPassImpl::getCurrentSessionName(std::shared_ptr<DAWFacade> facade)
{
    const std::string name = co_await SessionInfoBuilder::sessionName(std::move(facade));
    co_return name.empty() ? std::string("unnamed_session") : name;
}

Json SessionPassImpl::getSystemInfo() const
{
    Json system = Json::object();
    system["platform"] = platformName();
    system["device"] = deviceModel();
    system["osVersion"] = QSysInfo::prettyProductName().toStdString();
    const auto cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    // Falls back to the standard library's count when sysconf fails; that count may itself be 0.
    system["cpu"] = cores > 0 ? static_cast<std::int64_t>(cores)
                              : static_cast<std::int64_t>(std::thread::hardware_concurrency());
    system["memory"] = physicalMemoryText();
    return system;
}

std::string SessionPassImpl::appVersion() const
{
    // A version set by setAppVersion wins over the application's own version.
    if (m_appVersion)
        return *m_appVersion;
    return QCoreApplication::applicationVersion().toStdString();
}

QCoro::Task<void> SessionPassImpl::saveSessionPassJson(std::string sessionName)
{
    // Gathering these may fail: the caller hears of it and the entries stay for the next save.
    auto system = getSystemInfo();
    auto version = appVersion();
    const auto documents = AppPaths::documents();

    // These two are set directly, replacing any earlier value, and are not counted against
    // maxKeys.
    m_entries["system"] = std::move(system);
    m_entries["appVersion"] = std::move(version);
    const auto time = now();
    // The same instant gives both the file stem and the posted timestamp, so they agree.
    const auto stamp = localTimeText(time);

    // What this save writes is taken out now; entries added while it runs go to the next one.
    encodePending();
    // Entries added while the write or the post is awaited go to the new empty document. Entries
    // taken here are not put back if the write fails.
    Json document = std::exchange(m_entries, Json::object());
    m_warnedFull = false;

    try {
        const auto base = std::filesystem::path(documents) / "Tandrel" / "SessionLogs";
        const auto folder = makeFolderInside(base, safeSegment(sessionName, "unnamed_session"));
        // Two saves within one second get names of their own instead of replacing each other.
        auto fileStem = stamp;
        auto path = folder / (fileStem + ".json");
        // With stamp "X": if X.json exists it tries X-2.json, then X-3.json, and so on.
        for (int n = 2; std::filesystem::exists(path); ++n) {
            fileStem = stamp + "-" + std::to_string(n);
            path = folder / (fileStem + ".json");
        }
        writeFileAtomically(path, json::dumpSafe(document, 2));
        m_lastSavedPath = path.string();
        LogService::d("SessionPass saved to: " + path.string());

        if (m_realtimeSessionId) {
            // Built from fileStem, so the posted key matches the file's name, suffix included.
            const auto key = entryKeyFor(sessionName, fileStem);
            const auto timestampMs
                = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
            co_await sendEntryToServer(key, sessionName, *m_realtimeSessionId, timestampMs, std::move(document));
        }
    } catch (const std::exception& error) {
        LogService::e("Failed to save session pass: " + std::string(error.what()));
    }
}

QCoro::Task<void> SessionPassImpl::sendEntryToServer(std::string key, std::string sessionName,
                                                     std::string realtimeSessionId, std::int64_t timestampMs,
                                                     Json document)
{
    try {
        auto api = sessionPassApi();
        // A missing client is raised here so it is logged by the std::exception handler below,
        // labelled unexpected.
        if (!api)
            throw StateError("The backend client is not available");

        api::SessionPassEntryRequest request;
        request.sessionId = realtimeSessionId;
        request.entry.key = key;
        request.entry.value = api::JsonValue(std::move(document));
        request.entry.timestamp = timestampMs;
        // An empty name leaves the field unset rather than sending an empty one.
        if (!sessionName.empty())
            request.proToolsSessionName = sessionName;

        co_await api->appendSessionPassEntrySessionPassEntryPost(std::move(request));
        LogService::d("SessionPass entry sent (key=" + key + ", sessionId=" + realtimeSessionId + ")");
    } catch (const HttpError& error) {
        LogService::w("Failed to send SessionPass entry (network): " + std::string(error.what()));
    } catch (const std::exception& error) {
        LogService::w("Failed to send SessionPass entry (unexpected): " + std::string(error.what()));
    }
}

void SessionPassImpl::mark(std::optional<std::int64_t> AgentPromptMetricsMs::* field)
{
    // Copy, change one field, store back: for example, mark(&AgentPromptMetricsMs::speechStarted)
    // records the milliseconds elapsed at that moment.
    auto metrics = m_metrics.metrics();
    metrics.*field = m_metrics.elapsedMillis();
    m_metrics.setMetrics(std::move(metrics));
}

void SessionPassImpl::startMetricsRecording()
{
    // Reset first, so marks from the previous request do not carry into this one.
    m_metrics.reset();
    m_metrics.startRecording();
}

void SessionPassImpl::updateSpeechStartedMetrics() { mark(&AgentPromptMetricsMs::speechStarted); }
void SessionPassImpl::updateSpeechStoppedMetrics() { mark(&AgentPromptMetricsMs::speechEnded); }
void SessionPassImpl::updateResponseDoneMetrics() { mark(&AgentPromptMetricsMs::responseDone); }
void SessionPassImpl::updateServerRequestSent() { mark(&AgentPromptMetricsMs::serverRequestSent); }
void SessionPassImpl::updateServerResponseReceived() { mark(&AgentPromptMetricsMs::serverResponseReceived); }
void SessionPassImpl::updateFunctionCallStart() { mark(&AgentPromptMetricsMs::functionCallStart); }
void SessionPassImpl::updateFunctionCallDone() { mark(&AgentPromptMetricsMs::functionCallDone); }
void SessionPassImpl::updateFunctionCallResultSent() { mark(&AgentPromptMetricsMs::functionCallResultSent); }
void SessionPassImpl::updateFinalResponseReceived() { mark(&AgentPromptMetricsMs::finalResponseReceived); }

void SessionPassImpl::stopMetricsRecording()
{
    m_metrics.stop();
}

void SessionPassImpl::saveMetrics()
{
    auto metrics = m_metrics.metrics();
    // The aggregate is stored back into the recorder as well as written under "prompt_metrics".
    metrics.aggregatedData = metrics.aggregate();
    m_metrics.setMetrics(metrics);
    addToSessionPass("prompt_metrics", metrics.toJson());
}

} // namespace tandrel::agents
