// A request the main agent hands to a domain agent, in the running program: the track agent's
// WebSocket session on the realtime origin answers with a tool the DAW carries out, and the trace
// collector gets the turn as one tree, every span ended under the one above it.
#include "RunningApp.h"
#include "UnderXSpans.h"
#include "UnderXSteps.h"

#include "dawsim/DawSimProcess.h"
#include "otlpreceiver/OtlpReceiver.h"
#include "voicepeer/VoicePeer.h"

#include <string>
#include <vector>

using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

namespace {

using tandrel::fakerealtime::FakeFunctionCall;
using tandrel::fakerealtime::Json;
using tandrel::fakerealtime::ScriptedResponse;

bool trackMuted(tandrel::dawsim::DawSimProcess& simulator, const std::string& name)
{
    const auto track = simulatorTrack(simulator, name);
    return track && track->value("muted", false);
}

} // namespace

TEST_F(SignedInProgramUnderX, ARequestHandedToTheTrackAgentMutesTheTrackAndReachesTheCollectorAsOneTree)
{
    tandrel::dawsim::DawSimProcess simulator;
    const auto loaded = simulator.runScript("dawsim.load", {R"({"tracks":[{"name":"Bass"},{"name":"Keys"}]})"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.stderrText;
    // The realtime peer takes no key but a live one the backend issued.
    tandrel::voicepeer::VoicePeer voice;
    tandrel::otlpreceiver::OtlpReceiver collector;
    Peers peers;
    aimAt(peers, voice);
    auto options = peers.options();
    options.configDocument = configTracingTo(collector);
    useSimulator(options, simulator);

    // The main agent hands the typed request to the track agent, and answers once it is done.
    const std::string request = "Mute the bass please";
    voice.onEvent([&voice, request](const tandrel::voicepeer::RecordedEvent& event) {
        if (event.type != "conversation.item.create" || event.text.find(request) == std::string::npos)
            return;
        voice.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"call_track", "runTrackAgent", R"({"prompt":"mute the bass"})"}}},
             ScriptedResponse{.text = "The bass is muted."}});
    });
    // The track agent's session mutes the track with its tool, then says so.
    auto& text = voice.textSessions();
    bool prompted = false;
    text.onEvent([&text, &prompted](const tandrel::fakerealtime::RecordedEvent& event) {
        if (prompted || event.type != "conversation.item.create" || event.text.find("runTrackAgent") == std::string::npos)
            return;
        prompted = true;
        text.scriptResponses(
            {ScriptedResponse{.calls = {FakeFunctionCall{"call_mute", "muteTracks", R"({"trackNames":["Bass"],"mute":true})"}}},
             ScriptedResponse{.text = "Muted Bass."}});
    });

    RunningApp app(*tandrel::test::desktop, options);
    QString window;
    ASSERT_NO_FATAL_FAILURE(signIn(app, window));
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen(); }, 30s)) << app.output().toStdString();

    ASSERT_NO_FATAL_FAILURE(sendOnTheTextScreen(app, window, request));
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return trackMuted(simulator, "Bass"); }, 30s))
        << simulator.stateJson() << "\n" << app.output().toStdString();
    ASSERT_TRUE(app.waitForLine("The bass is muted.", 30s)) << app.output().toStdString();
    EXPECT_FALSE(trackMuted(simulator, "Keys"));
    EXPECT_TRUE(prompted) << "the track agent's session got the prompt";
    EXPECT_FALSE(app.output().contains("could not connect")) << app.output().toStdString();
    for (const auto& handshake : text.handshakes()) {
        EXPECT_EQ(handshake.path, "/v1/realtime");
        EXPECT_EQ(handshake.queryValue("model"), std::optional<std::string>("gpt-realtime"));
    }

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));

    const auto spans = collector.spans();
    for (const auto& received : collector.requests())
        EXPECT_TRUE(received.decoded) << "every request is a whole ExportTraceServiceRequest";
    const std::vector<std::string> chain{"execute_command MuteTracksCommand", "execute_sub_agent_tool muteTracks",
                                         "invoke_agent TrackAgent", "execute_tool runTrackAgent",
                                         "invoke_agent orchestrator"};
    const tandrel::FinishedSpan* span = spanNamed(spans, chain.front());
    ASSERT_NE(span, nullptr) << spanNames(spans) << app.output().toStdString();
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const tandrel::FinishedSpan* parent = spanWithId(spans, span->parentSpanId);
        ASSERT_NE(parent, nullptr) << chain[i] << " hangs under no ended span\n" << spanNames(spans);
        EXPECT_EQ(parent->name, chain[i + 1]) << chain[i];
        EXPECT_EQ(parent->traceId, span->traceId) << chain[i];
        span = parent;
    }
    EXPECT_FALSE(span->parentSpanId.has_value()) << "the user's request starts its trace";

    // Each completed with its result: the command's and tools' results, the agents' answers.
    const auto result = [&](const char* name, const char* key) {
        const auto* found = spanNamed(spans, name);
        return found ? textAttribute(*found, key).value_or("") : std::string();
    };
    EXPECT_NE(result("execute_command MuteTracksCommand", "result"), "");
    EXPECT_NE(result("execute_sub_agent_tool muteTracks", "result"), "");
    EXPECT_NE(result("execute_tool runTrackAgent", "result").find("Muted Bass."), std::string::npos)
        << result("execute_tool runTrackAgent", "result");
    EXPECT_NE(result("invoke_agent TrackAgent", "langfuse.trace.output"), "");
    EXPECT_NE(result("invoke_agent orchestrator", "langfuse.trace.output"), "");
}
