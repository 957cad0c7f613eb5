// The request's latency marks and the durations derived from them.

#include "agents/sessionpass/SessionPassImpl.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;
using namespace std::chrono_literals;

// A stopwatch clock the test moves by hand.
struct ManualClock {
    // Tests the latency marks that SessionPassImpl records for one request and the durations it
    // derives when the request is closed. The pass reads time from a hand-moved clock, so each
    // mark is an exact number of milliseconds after startMetricsRecording. close() runs the same
    // closing calls as the real flow and returns the last saved prompt_metrics record. Marks taken
    // before any start read 0, a closed recording keeps its stop time, and a new start clears
    // every mark.
    std::chrono::steady_clock::time_point at{};
    void advance(std::chrono::milliseconds by) { at += by; }
};

class PromptMetricsTest : public ::testing::Test {
protected:
    ManualClock clock;
    // The lambda reads clock.at each time it is called. clock is declared before pass, so it is
    // built first, and swapping the two declarations would hand the pass a clock that is not yet
    // constructed.
    SessionPassImpl pass{[this] { return clock.at; }};

    const AgentPromptMetricsMs& metrics() const { return pass.metricsRecorder().metrics(); }
    // Closes the request as saveSessionPassAfterUserPrompt does, and returns the saved record.
    Json close()
    {
        pass.updateFinalResponseReceived();
        pass.stopMetricsRecording();
        pass.saveMetrics();
        const auto& saved = pass.entries().at("prompt_metrics");
        // The saved entry may be one record or an array of them. For an array the last record is
        // the one just saved.
        return saved.is_array() ? saved.back() : saved;
    }
};

TEST_F(PromptMetricsTest, SpokenRequestWithoutServerCommand)
{
    pass.startMetricsRecording();
    pass.updateSpeechStartedMetrics();
    clock.advance(1200ms);
    pass.updateSpeechStoppedMetrics();
    clock.advance(300ms);
    pass.updateResponseDoneMetrics();
    pass.updateFunctionCallStart();
    clock.advance(50ms);
    pass.updateFunctionCallDone();
    pass.updateFunctionCallResultSent();
    clock.advance(400ms);
    // Marks from the start at 0: speech ends at 1200, response done and function start at 1500,
    // function done and result sent at 1550, and the final response at 1950.
    const auto json = close();

    EXPECT_EQ(json.at("speech_started"), 0);
    EXPECT_EQ(json.at("speech_ended"), 1200);
    EXPECT_TRUE(json.at("server_request_sent").is_null());
    EXPECT_TRUE(json.at("server_response_received").is_null());
    EXPECT_EQ(json.at("final_response_done"), 1950);
    const auto& aggregated = json.at("aggregated_data");
    // speech 1200 - 0 = 1200, tool 1550 - 1500 = 50, response creation 1950 - 1550 = 400 from the
    // result sent. Server request is 0 even though both server marks are null.
    EXPECT_EQ(aggregated, (Json{{"speech_duration_ms", 1200},
                                {"server_request_ms", 0},
                                {"tool_execution_ms", 50},
                                {"response_creation_ms", 400}}));
}

TEST_F(PromptMetricsTest, WithoutToolResultTheAnswerRunsFromTheEndOfSpeech)
{
    pass.startMetricsRecording();
    pass.updateSpeechStartedMetrics();
    clock.advance(500ms);
    pass.updateSpeechStoppedMetrics();
    clock.advance(700ms);
    const auto json = close();
    // With no result sent, response creation runs from speech end: 1200 - 500 = 700.
    EXPECT_EQ(json.at("aggregated_data").at("response_creation_ms"), 700);
    EXPECT_TRUE(json.at("function_call_result_sent").is_null());
}

TEST_F(PromptMetricsTest, TwoToolsKeepTheSecondToolsMarks)
{
    pass.startMetricsRecording();
    pass.updateFunctionCallStart();
    clock.advance(10ms);
    pass.updateFunctionCallDone();
    clock.advance(100ms);
    pass.updateFunctionCallStart();
    clock.advance(30ms);
    pass.updateFunctionCallDone();
    const auto json = close();
    // The second call overwrites the first: start at 10 + 100 = 110, done at 110 + 30 = 140, so
    // the tool time is 30, not the sum 40.
    EXPECT_EQ(json.at("function_call_start"), 110);
    EXPECT_EQ(json.at("function_call_done"), 140);
    EXPECT_EQ(json.at("aggregated_data").at("tool_execution_ms"), 30);
}

TEST_F(PromptMetricsTest, NeverStartedEveryMarkIsZero)
{
    clock.advance(5000ms);
    pass.updateSpeechStoppedMetrics();
    pass.updateServerRequestSent();
    // Without a start, marks read 0 rather than null, even 5000 ms into the clock.
    EXPECT_EQ(metrics().speechEnded, 0);
    EXPECT_EQ(metrics().serverRequestSent, 0);
}

TEST_F(PromptMetricsTest, TypedRequestAfterAClosedOneReadsTheFrozenTime)
{
    pass.startMetricsRecording();
    pass.updateSpeechStartedMetrics();
    clock.advance(800ms);
    pass.updateSpeechStoppedMetrics();
    close();
    clock.advance(10s);
    // A typed request does not restart the stopwatch.
    pass.updateServerRequestSent();
    // close() stopped the stopwatch at 800 ms. The later 10 s do not count, so the server request
    // mark equals the speech end.
    EXPECT_EQ(metrics().serverRequestSent, 800);
    EXPECT_EQ(metrics().speechEnded, 800);
}

TEST_F(PromptMetricsTest, StartingAgainClearsTheRecord)
{
    pass.startMetricsRecording();
    clock.advance(100ms);
    pass.updateServerRequestSent();
    pass.startMetricsRecording();
    EXPECT_EQ(metrics(), AgentPromptMetricsMs{});
    clock.advance(20ms);
    pass.updateSpeechStartedMetrics();
    // The second start happened at 100 ms, and speechStarted reads 20 because marks are measured
    // from the latest start.
    EXPECT_EQ(metrics().speechStarted, 20);
}

TEST_F(PromptMetricsTest, TextForms)
{
    AgentPromptMetricsMs m;
    m.speechStarted = 1;
    // Unset marks print as null, but speechDurationMs and responseCreationMs print 0 when their
    // marks are missing, while serverRequestMs and toolExecutionMs print null.
    EXPECT_EQ(m.toString(),
              "AgentPromptMetricsMs(speechStarted: 1, speechEnded: null, responseDone: null, serverRequestSent: null, "
              "serverResponseReceived: null, functionCallStart: null, functionCallDone: null, "
              "functionCallResultSent: null, finalResponseReceived: null, aggregatedData: "
              "AgentPromptMetricsAggregatedMs(speechDurationMs: 0, serverRequestMs: null, toolExecutionMs: null, "
              "responseCreationMs: 0))");
}

} // namespace
} // namespace tandrel::test
