/*
 * Provides the text forms of the prompt-metrics records, derives durations from one request's
 * marks, and runs a stopwatch that can be paused. The recorder keeps finished running time in
 * m_stored and the start of the current running stretch in m_runningSince. elapsedMillis adds the
 * two, so time across stop and start cycles adds up. The clock function replaces steady_clock when
 * one is given.
 */
#include "AgentPromptMetrics.h"

#include "agents/support/RecordText.h"

namespace tandrel::agents {

std::string AgentPromptMetricsAggregatedMs::toString() const
{
    // The two optional durations pass through their JSON codec before being turned into text.
    return "AgentPromptMetricsAggregatedMs(speechDurationMs: " + valueText(speechDurationMs)
           + ", serverRequestMs: " + valueText(JsonCodec<std::optional<std::int64_t>>::write(serverRequestMs))
           + ", toolExecutionMs: " + valueText(JsonCodec<std::optional<std::int64_t>>::write(toolExecutionMs))
           + ", responseCreationMs: " + valueText(responseCreationMs) + ")";
}

std::string AgentPromptMetricsMs::toString() const
{
    // An absent mark prints as null.
    const auto text = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "null"; };
    return "AgentPromptMetricsMs(speechStarted: " + text(speechStarted) + ", speechEnded: " + text(speechEnded)
           + ", responseDone: " + text(responseDone) + ", serverRequestSent: " + text(serverRequestSent)
           + ", serverResponseReceived: " + text(serverResponseReceived)
           + ", functionCallStart: " + text(functionCallStart) + ", functionCallDone: " + text(functionCallDone)
           + ", functionCallResultSent: " + text(functionCallResultSent)
           + ", finalResponseReceived: " + text(finalResponseReceived)
           + ", aggregatedData: " + aggregatedData.toString() + ")";
}

AgentPromptMetricsAggregatedMs AgentPromptMetricsMs::aggregate() const
{
    const auto zeroed = [](const std::optional<std::int64_t>& v) { return v.value_or(0); };
    AgentPromptMetricsAggregatedMs out;
    // Absent marks count as 0, so a missing start gives the end mark itself: speechEnded 1,500
    // with no speechStarted gives 1,500. serverRequestMs and toolExecutionMs are always set here,
    // never left absent.
    out.speechDurationMs = zeroed(speechEnded) - zeroed(speechStarted);
    out.serverRequestMs = zeroed(serverResponseReceived) - zeroed(serverRequestSent);
    out.toolExecutionMs = zeroed(functionCallDone) - zeroed(functionCallStart);
    // Example: a result sent at 2,000 and a final response at 3,200 give 1,200. With neither mark
    // present, both fall back to speechEnded and the duration is 0.
    const auto finalMark = finalResponseReceived ? *finalResponseReceived : zeroed(speechEnded);
    const auto resultMark = functionCallResultSent ? *functionCallResultSent : zeroed(speechEnded);
    out.responseCreationMs = finalMark - resultMark;
    return out;
}

AgentPromptMetricsRecorder::AgentPromptMetricsRecorder(Clock clock)
    : m_clock(std::move(clock))
{
}

std::chrono::steady_clock::time_point AgentPromptMetricsRecorder::now() const
{
    // An empty clock function falls back to steady_clock::now().
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void AgentPromptMetricsRecorder::startRecording()
{
    // A second call while running does nothing, so the current stretch keeps its original start.
    if (!m_runningSince)
        m_runningSince = now();
}

void AgentPromptMetricsRecorder::stop()
{
    if (!m_runningSince)
        return;
    // Adds the finished stretch to the stored total before clearing the running start.
    m_stored += now() - *m_runningSince;
    m_runningSince.reset();
}

void AgentPromptMetricsRecorder::reset()
{
    m_metrics = AgentPromptMetricsMs{};
    m_stored = std::chrono::steady_clock::duration{0};
    // A running stopwatch restarts from now, so time before the reset is not counted.
    if (m_runningSince)
        m_runningSince = now();
}

std::int64_t AgentPromptMetricsRecorder::elapsedMillis() const
{
    auto elapsed = m_stored;
    if (m_runningSince)
        elapsed += now() - *m_runningSince;
    // Truncates to whole milliseconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

} // namespace tandrel::agents
