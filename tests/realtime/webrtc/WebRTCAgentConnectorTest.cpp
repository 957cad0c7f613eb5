#include "realtime/webrtc/WebRTCAgentConnector.h"

#include "VoiceTestRig.h"
#include "core/errors/AppError.h"
#include "realtime/webrtc/GstSupport.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

using test::ListedDevices;
using test::VoiceRig;
using tandrel::test::run;
using tandrel::test::waitUntil;
using voicepeer::AnswerMode;
using voicepeer::Json;
using voicepeer::VoicePeer;

constexpr const char* kToken = "ek_voice_secret_5150";

struct Frames {
    explicit Frames(AgentConnector& connector)
        : frames(connector.messageStream().listen([this](const std::string& f) { received.push_back(Json::parse(f, nullptr, false)); })),
          closes(connector.closedStream().listen([this](const ConnectorClosed& c) { closed.push_back(c); }))
    {
    }
    bool has(const std::string& type) const
    {
        for (const auto& e : received)
            if (e.is_object() && e.value("type", "") == type)
                return true;
        return false;
    }
    std::vector<Json> received;
    std::vector<ConnectorClosed> closed;
    Subscription frames;
    Subscription closes;
};

std::string failureOf(QCoro::Task<void> task)
{
    try {
        run(std::move(task));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

Json userMessage(const std::string& text)
{
    return Json{{"type", "conversation.item.create"},
                {"item", {{"type", "message"}, {"role", "user"}, {"content", Json::array({{{"type", "input_text"}, {"text", text}}})}}}};
}

TEST(WebRTCAgentConnector, AFullVoiceConnectCarriesEventsBothWaysAndAudioBothWays)
{
    tandrel::test::LogCapture log;
    VoicePeer peer;
    VoiceRig rig;
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    Frames frames(connector);
    std::vector<double> heard;
    auto levelSubscription = rig.levels.inputLevelStream().listen([&](const double& v) { heard.push_back(v); });

    run(connector.connect(peer.url(), "anything", kToken));
    EXPECT_TRUE(connector.isOpen());
    EXPECT_TRUE(connector.levelTimerActive());

    // The offer: the url with the fixed model, the two headers, an SDP body with audio and data.
    ASSERT_EQ(peer.offers().size(), 1u);
    const auto& offer = peer.offers().front();
    EXPECT_EQ(offer.method, "POST");
    EXPECT_EQ(offer.target, "/v1/realtime?model=gpt-realtime");
    EXPECT_EQ(offer.header("Authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(offer.header("Content-Type"), "application/sdp");
    EXPECT_EQ(offer.body.rfind("v=0", 0), 0u);
    EXPECT_NE(offer.body.find("m=audio"), std::string::npos);
    EXPECT_NE(offer.body.find("webrtc-datachannel"), std::string::npos);
    EXPECT_NE(offer.body.find("a=candidate"), std::string::npos); // full SDP: the candidates ride along

    // "Hello" there and back on the data channel.
    ASSERT_TRUE(waitUntil([&] { return frames.has("session.created"); }, 10s));
    run(connector.sendMessage(userMessage("Hello").dump()));
    run(connector.sendMessage(Json{{"type", "response.create"}}.dump()));
    ASSERT_TRUE(waitUntil([&] { return frames.has("response.done"); }, 10s));
    ASSERT_GE(peer.events().size(), 1u);
    EXPECT_NE(peer.events().front().text.find("Hello"), std::string::npos);

    // The peer's tone arrives and is published as the received level.
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back() > 0.05; }, 10s));
    // The microphone starts muted; unmuted, its tone reaches the peer.
    EXPECT_EQ(connector.microphoneEnabled(), false);
    EXPECT_LT(peer.receivedLevel(), 0.01);
    rig.devices.setInputMuted(false);
    ASSERT_TRUE(waitUntil([&] { return connector.microphoneEnabled() == true; }));
    ASSERT_TRUE(waitUntil([&] { return peer.receivedLevel() > 0.05; }, 10s));

    // Speaker muting sets the playback volume.
    ASSERT_TRUE(waitUntil([&] { return connector.speakerVolume().has_value(); }));
    rig.devices.setOutputMuted(true);
    ASSERT_TRUE(waitUntil([&] { return connector.speakerVolume() == 0.0; }));
    rig.devices.setOutputMuted(false);
    ASSERT_TRUE(waitUntil([&] { return connector.speakerVolume() == 1.0; }));

    // Another microphone while connected: the new capture element is the one the peer hears.
    GstElement* firstMicrophone = rig.microphone->load();
    rig.devices.setInputDevice(AudioDevice::make("usb-mic", "USB microphone", AudioDeviceType::input));
    ASSERT_TRUE(waitUntil([&] { return rig.microphone->load() != firstMicrophone; }));
    GstElement* usbMicrophone = rig.microphone->load();
    g_object_set(usbMicrophone, "volume", 0.0, nullptr);
    ASSERT_TRUE(waitUntil([&] { return peer.receivedLevel() < 0.01; }, 10s));
    g_object_set(usbMicrophone, "volume", 0.5, nullptr);
    ASSERT_TRUE(waitUntil([&] { return peer.receivedLevel() > 0.05; }, 10s));

    // Another speaker while connected: the model's voice goes on to the new playback element.
    GstElement* firstSpeaker = rig.speaker->load();
    rig.devices.setOutputDevice(AudioDevice::make("usb-speaker", "USB speaker", AudioDeviceType::output));
    ASSERT_TRUE(waitUntil([&] { return rig.speaker->load() != firstSpeaker; }));
    // Audio keeps flowing into it, not just one buffer left over from the switch.
    ASSERT_TRUE(waitUntil([&] { return test::lastPlayed(rig.speaker->load()).has_value(); }, 10s));
    const GstClockTime firstPlayed = *test::lastPlayed(rig.speaker->load());
    ASSERT_TRUE(waitUntil([&] { return test::lastPlayed(rig.speaker->load()) > firstPlayed + GST_SECOND / 2; }, 10s));
    EXPECT_EQ(connector.speakerVolume(), 1.0);

    run(connector.disconnect());
    EXPECT_FALSE(connector.isOpen());
    EXPECT_FALSE(connector.levelTimerActive());
    EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
    EXPECT_FALSE(log.contains(kToken));
}

TEST(WebRTCAgentConnector, ARejectedSilentOrGarbledAnswerFailsTheConnectAndLeavesNothingRunning)
{
    struct Case {
        const char* name;
        AnswerMode mode;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"status 400", AnswerMode::status400, "status 400"},
        {"status 500", AnswerMode::status500, "status 500"},
        {"not SDP", AnswerMode::garbage, "not an SDP description"},
        {"above the size cap", AnswerMode::oversized, "larger than"},
        {"never answers", AnswerMode::never, "No SDP answer within"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tandrel::test::LogCapture log;
        VoicePeer peer;
        peer.setBehaviour({.mode = c.mode});
        VoiceRig rig;
        WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings(1500ms));

        const std::string failure = failureOf(connector.connect(peer.url(), "gpt-realtime", kToken));
        EXPECT_EQ(failure.rfind("Failed to establish WebRTC connection: ", 0), 0u) << failure;
        EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
        EXPECT_TRUE(log.contains("WebRTC: Failed to establish session with OpenAI"));
        EXPECT_FALSE(connector.isOpen());
        EXPECT_FALSE(connector.levelTimerActive());
        EXPECT_FALSE(connector.hasMicrophone());
        EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
        EXPECT_FALSE(log.contains(kToken));
        EXPECT_EQ(failureOf(connector.sendMessage("{}")), "WebRTC: Not connected or data channel not available");
    }
}

TEST(WebRTCAgentConnector, WithoutAnInputDeviceTheConversationRunsWithoutAMicrophone)
{
    tandrel::test::LogCapture log;
    VoicePeer peer;
    VoiceRig rig;
    rig.listed->inputs.clear();
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    Frames frames(connector);
    std::vector<double> heard;
    std::vector<double> sent;
    auto a = rig.levels.inputLevelStream().listen([&](const double& v) { heard.push_back(v); });
    auto b = rig.levels.outputLevelStream().listen([&](const double& v) { sent.push_back(v); });

    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    EXPECT_TRUE(log.contains("WebRTC: No input device selected, using default"));
    EXPECT_FALSE(connector.hasMicrophone());
    EXPECT_EQ(rig.microphone->load(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return frames.has("session.created"); }, 10s));
    // The model's voice still comes in.
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back() > 0.05; }, 10s));
    ASSERT_FALSE(sent.empty());
    for (double level : sent)
        EXPECT_EQ(level, 0.0);
    run(connector.disconnect());
}

TEST(WebRTCAgentConnector, TheChannelClosingMidTurnEndsTheConnectionForTheConversation)
{
    VoicePeer peer;
    fakerealtime::ScriptedResponse cut;
    cut.dropBeforeDone = true;
    peer.scriptResponses({cut});
    VoiceRig rig;
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    Frames frames(connector);
    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    ASSERT_TRUE(waitUntil([&] { return frames.has("session.created"); }, 10s));

    run(connector.sendMessage(Json{{"type", "response.create"}}.dump()));
    // The peer sends "response.created" and cuts the channel right behind it. The close travels on
    // another media thread and a channel reset may discard the frame still in flight, so only the
    // close is certain; the answer must never be completed.
    ASSERT_TRUE(waitUntil([&] { return !frames.closed.empty(); }, 10s)) << "the close was never published";
    EXPECT_FALSE(frames.has("response.done"));
    EXPECT_TRUE(frames.closed.front().byService);
    EXPECT_FALSE(connector.isOpen());
    EXPECT_FALSE(failureOf(connector.sendMessage("{}")).empty());
    run(connector.disconnect());
    EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
}

TEST(WebRTCAgentConnector, TheSecretNeverTravelsInTheClearToAnotherMachine)
{
    tandrel::test::LogCapture log;
    VoiceRig rig;
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    const std::string failure = failureOf(connector.connect("http://192.0.2.1:9/v1/realtime", "gpt-realtime", kToken));
    EXPECT_EQ(failure.rfind("Failed to establish WebRTC connection: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("only for loopback"), std::string::npos) << failure;
    EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
    EXPECT_FALSE(log.contains(kToken));
}

TEST(WebRTCAgentConnector, ANewConnectorSendsNothingAndDisconnectsQuietly)
{
    VoiceRig rig;
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    EXPECT_EQ(failureOf(connector.sendMessage("{}")), "WebRTC: Not connected or data channel not available");
    EXPECT_EQ(failureOf(connector.disconnect()), "");
    EXPECT_FALSE(connector.levelTimerActive());
}

TEST(WebRTCAgentConnector, FiftyConnectDisconnectCyclesLeakNoPipelineTimerOrThread)
{
    tandrel::test::LogCapture log;
    VoicePeer peer;
    VoiceRig rig;
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    // The first cycle starts GStreamer's own pools; count from after it.
    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    run(connector.disconnect());
    // The peer keeps at most its latest conversation (a new offer ends the older ones); it runs in
    // this process too, so its threads are taken out of both counts.
    ASSERT_LE(peer.liveSessions(), 1);
    peer.endSessions();
    const int baseline = test::threadCount();

    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        run(connector.connect(peer.url(), "gpt-realtime", kToken));
        ASSERT_TRUE(connector.isOpen());
        ASSERT_EQ(gst::livePipelines(), 1);
        run(connector.disconnect());
        // The last reference to a pipeline may be dropped on a media thread a moment after the
        // disconnect under load; a leak never gets back to zero.
        ASSERT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
        ASSERT_FALSE(connector.levelTimerActive());
    }
    ASSERT_LE(peer.liveSessions(), 1);
    peer.endSessions();
    // Threads of ended pipelines may take a moment to be joined; a leak would be one or more per cycle.
    EXPECT_TRUE(waitUntil([&] { return test::threadCount() <= baseline + 4; }, 10s))
        << "threads: " << test::threadCount() << " after, " << baseline << " before";
    EXPECT_EQ(connector.findChildren<QTimer*>().size(), 0u);
}

} // namespace
} // namespace tandrel::realtime

