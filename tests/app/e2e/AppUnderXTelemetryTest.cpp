// What the running program reports about a typed request: its spans at a trace collector that
// decodes them (also those ended just before the program quits) and its session-pass entry at the
// backend.
#include "RunningApp.h"
#include "UnderXSpans.h"
#include "UnderXSteps.h"

#include "otlpreceiver/OtlpReceiver.h"
#include "voicepeer/VoicePeer.h"

using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

TEST_F(SignedInProgramUnderX, ATypedRequestReachesTheCollectorAsCompletedSpansAndTheBackendAsASessionPassEntry)
{
    tandrel::voicepeer::VoicePeer voice;
    tandrel::otlpreceiver::OtlpReceiver collector;
    Peers peers;
    aimAt(peers, voice);
    auto options = peers.options();
    options.configDocument = configTracingTo(collector);

    const std::string request = "What is the tempo of this session";
    answerWithServerCommand(voice, request, "call_server_7", "It is 120 BPM.");

    RunningApp app(*tandrel::test::desktop, options);
    QString window;
    ASSERT_NO_FATAL_FAILURE(signIn(app, window));
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen(); }, 30s)) << app.output().toStdString();

    ASSERT_NO_FATAL_FAILURE(sendOnTheTextScreen(app, window, request));
    ASSERT_TRUE(app.waitForLine("It is 120 BPM.", 30s)) << app.output().toStdString();

    // Quit at once: the batch still waiting for its timer goes out before the program ends.
    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));

    const auto spans = collector.spans();
    for (const auto& received : collector.requests())
        EXPECT_TRUE(received.decoded) << "every request is a whole ExportTraceServiceRequest";
    const auto* tool = spanNamed(spans, "execute_tool serverCommand");
    ASSERT_NE(tool, nullptr) << spanNames(spans) << app.output().toStdString();
    const auto* parent = spanWithId(spans, tool->parentSpanId);
    ASSERT_NE(parent, nullptr) << "the tool span's parent arrived, ended";
    EXPECT_EQ(parent->name, "invoke_agent orchestrator");
    EXPECT_TRUE(hasAttribute(*parent, "gen_ai.request.model"));

    int entries = 0;
    for (const auto& sent : peers.backend.requests())
        entries += sent.route == "appendSessionPassEntry" ? 1 : 0;
    EXPECT_GE(entries, 1) << "the session pass reaches the backend";
}
