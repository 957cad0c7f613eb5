#pragma once

#include "core/json/JsonCodec.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tandrel::agents {

// The durations derived from one request's marks.
struct AgentPromptMetricsAggregatedMs {
    std::int64_t speechDurationMs = 0;
    std::optional<std::int64_t> serverRequestMs;
    std::optional<std::int64_t> toolExecutionMs;
    std::int64_t responseCreationMs = 0;

    bool operator==(const AgentPromptMetricsAggregatedMs&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AgentPromptMetricsAggregatedMs;
        return std::tuple{field("speech_duration_ms", &S::speechDurationMs),
                          field("server_request_ms", &S::serverRequestMs),
                          field("tool_execution_ms", &S::toolExecutionMs),
                          field("response_creation_ms", &S::responseCreationMs)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const;
};

// The marks of one request, in milliseconds of the request's stopwatch.
struct AgentPromptMetricsMs {
    std::optional<std::int64_t> speechStarted;
    std::optional<std::int64_t> speechEnded;
    std::optional<std::int64_t> responseDone;
    std::optional<std::int64_t> serverRequestSent;
    std::optional<std::int64_t> serverResponseReceived;
    std::optional<std::int64_t> functionCallStart;
    std::optional<std::int64_t> functionCallDone;
    std::optional<std::int64_t> functionCallResultSent;
    // Written as "final_response_done".
    std::optional<std::int64_t> finalResponseReceived;
    AgentPromptMetricsAggregatedMs aggregatedData;

    bool operator==(const AgentPromptMetricsMs&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AgentPromptMetricsMs;
        return std::tuple{field("speech_started", &S::speechStarted),
                          field("speech_ended", &S::speechEnded),
                          field("response_done", &S::responseDone),
                          field("server_request_sent", &S::serverRequestSent),
                          field("server_response_received", &S::serverResponseReceived),
                          field("function_call_start", &S::functionCallStart),
                          field("function_call_done", &S::functionCallDone),
                          field("function_call_result_sent", &S::functionCallResultSent),
                          field("final_response_done", &S::finalResponseReceived),
                          field("aggregated_data", &S::aggregatedData)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const;

    // The durations of saveMetrics: absent marks count as 0, and the answer's time runs from the
    // last tool result (else the end of speech) to the close (else the end of speech).
    AgentPromptMetricsAggregatedMs aggregate() const;
};

// The current request's record and its stopwatch. The clock is injectable for tests.
class AgentPromptMetricsRecorder {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit AgentPromptMetricsRecorder(Clock clock = {});

    // Starts the stopwatch (again, from where it stood).
    void startRecording();
    // Stops it; the elapsed time stays frozen.
    void stop();
    // A new empty record and 0 elapsed; a running stopwatch keeps running from 0.
    void reset();
    std::int64_t elapsedMillis() const;

    const AgentPromptMetricsMs& metrics() const { return m_metrics; }
    void setMetrics(AgentPromptMetricsMs metrics) { m_metrics = std::move(metrics); }

private:
    std::chrono::steady_clock::time_point now() const;

    Clock m_clock;
    AgentPromptMetricsMs m_metrics;
    std::chrono::steady_clock::duration m_stored{0};
    std::optional<std::chrono::steady_clock::time_point> m_runningSince;
};

} // namespace tandrel::agents
