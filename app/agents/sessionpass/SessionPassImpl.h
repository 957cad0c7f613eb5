#pragma once

#include "agents/metrics/AgentPromptMetrics.h"
#include "agents/runtime/SessionPass.h"

#include "api/client/SessionPassApi.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {

// The process-wide log of one user request. Entries collect while the request is handled; when it
// has been answered the document is written under Documents/Tandrel/SessionLogs and posted to
// the backend, and the log starts again empty. It also carries the request's latency marks.
//
// Every operation runs on the event loop. Failures of the file or the network are logged and
// never reach the caller.
class SessionPassImpl : public SessionPass {
public:
    // How the pass reaches the backend; nothing while the client is not made yet.
    using SessionPassApiProvider = std::function<std::optional<api::SessionPassApi>()>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // A key stops collecting after this many values (the oldest go first), and the document
    // takes at most this many keys, so a request that never closes cannot grow without bound.
    static constexpr std::size_t maxValuesPerKey = 500;
    static constexpr std::size_t maxKeys = 200;

    explicit SessionPassImpl(AgentPromptMetricsRecorder::Clock stopwatchClock = {});

    // The one pass of the process, made on first use.
    static SessionPassImpl& instance();
    // Tests: forget the process-wide pass; the next instance() makes a new one. Only while no
    // save or tool request of the old one is still running.
    static void resetInstance();

    // ---- the document ----
    void addToSessionPass(const std::string& key, Json value) override;
    void addEncodedLater(const std::string& key, Encoder encode) override;
    void addCost(Json costs) override;
    void setRealtimeSessionId(std::string id) override;
    std::optional<std::string> realtimeSessionId() const override;
    // The document as it stands, values added for later encoding made now.
    const Json& entries();

    // ---- around a request ----
    // Marks the request as running tools and captures the DAW session's name when it answers.
    QCoro::Task<void> onToolRequestStarted(std::shared_ptr<DAWFacade> facade);
    void onToolRequestCompleted();
    bool isToolRequestActive() const { return m_isToolRequestActive; }
    const std::optional<std::string>& currentSessionName() const { return m_currentSessionName; }

    // Closes the request: the final marks, the metrics, the file and the post.
    QCoro::Task<void> saveSessionPassAfterUserPrompt(std::shared_ptr<DAWFacade> facade);
    void addAgentRequest(const std::string& fromAgent, const std::string& toAgent, const std::string& text);
    void addAgentResponse(const std::string& fromAgent, const std::string& toAgent, const std::string& text);
    // The DAW session's name, "unnamed_session" when it has none.
    static QCoro::Task<std::string> getCurrentSessionName(std::shared_ptr<DAWFacade> facade);

    // ---- saving ----
    Json getSystemInfo() const;
    // Writes the document for the session name and posts it when a realtime session exists.
    // Only a failure to gather the system facts reaches the caller (the entries then stay).
    QCoro::Task<void> saveSessionPassJson(std::string sessionName);
    QCoro::Task<void> sendEntryToServer(std::string key, std::string sessionName, std::string realtimeSessionId,
                                        std::int64_t timestampMs, Json document);

    // ---- the request's latency marks ----
    void startMetricsRecording();
    void updateSpeechStartedMetrics();
    void updateSpeechStoppedMetrics();
    void updateResponseDoneMetrics();
    void updateServerRequestSent();
    void updateServerResponseReceived();
    void updateFunctionCallStart();
    void updateFunctionCallDone();
    void updateFunctionCallResultSent();
    void updateFinalResponseReceived();
    void stopMetricsRecording();
    void saveMetrics();
    const AgentPromptMetricsRecorder& metricsRecorder() const { return m_metrics; }

    // ---- wiring ----
    void setSessionPassApiProvider(SessionPassApiProvider provider) { m_apiProvider = std::move(provider); }
    // The backend's session-pass API as the provider gives it now; nothing without a provider.
    std::optional<api::SessionPassApi> sessionPassApi() const { return m_apiProvider ? m_apiProvider() : std::nullopt; }
    // The wall clock of file names and entry timestamps.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The application's version text; the platform's package information when not set.
    void setAppVersion(std::string version) { m_appVersion = std::move(version); }

    // The path the last save wrote, for the log and tests.
    const std::string& lastSavedPath() const { return m_lastSavedPath; }

private:
    void mark(std::optional<std::int64_t> AgentPromptMetricsMs::* field);
    std::chrono::system_clock::time_point now() const;
    std::string appVersion() const;
    // Replaces each placeholder of a value added for later encoding by its JSON form.
    void encodePending();

    Json m_entries = Json::object();
    // Encoders of the placeholders in m_entries, by the number each placeholder carries.
    std::vector<Encoder> m_pending;
    AgentPromptMetricsRecorder m_metrics;
    bool m_isToolRequestActive = false;
    std::optional<std::string> m_currentSessionName;
    std::optional<std::string> m_realtimeSessionId;
    SessionPassApiProvider m_apiProvider;
    Clock m_clock;
    std::optional<std::string> m_appVersion;
    std::string m_lastSavedPath;
    bool m_warnedFull = false;
};

} // namespace tandrel::agents
