#include "realtime/webrtc/WebRTCAgentConnector.h"

#include "VoiceTestRig.h"
#include "core/errors/AppError.h"
#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/OpusSdp.h"
#include "realtime/webrtc/SdpExchange.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "peers/ClientSecrets.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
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

const std::string kToken = peers::mintClientSecret(std::chrono::hours(1));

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

// The media section of this kind in an SDP text, from its m= line to the next.
std::string section(const std::string& sdp, const std::string& kind)
{
    const auto start = sdp.find("m=" + kind + " ");
    if (start == std::string::npos)
        return "";
    const auto end = sdp.find("\r\nm=", start);
    return sdp.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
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


namespace tandrel::realtime {
namespace {

// With a microphone (send and receive) and without one (receive only), the offer describes Opus as
// RFC 7587 and libwebrtc want it, and the strict peer takes it: audio flows both ways.
TEST(WebRTCAgentConnector, TheOfferCarriesOpusAsStandardStacksWantItAndTheStrictPeerTakesIt)
{
    for (const bool microphone : {true, false}) {
        SCOPED_TRACE(microphone ? "with a microphone" : "without a microphone");
        VoicePeer peer;
        VoiceRig rig;
        if (microphone)
            rig.devices.setInputMuted(false);
        else
            rig.listed->inputs.clear();
        WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
        Frames frames(connector);
        double heard = 0;
        double sent = 0;
        auto a = rig.levels.inputLevelStream().listen([&](const double& v) { heard = std::max(heard, v); });
        auto b = rig.levels.outputLevelStream().listen([&](const double& v) { sent = std::max(sent, v); });

        const std::string failure = failureOf(connector.connect(peer.url(), "gpt-realtime", kToken));
        ASSERT_EQ(peer.offers().size(), 1u);
        const auto& offer = peer.offers().front();
        ASSERT_EQ(failure, "") << offer.fault << "\n" << offer.body;
        EXPECT_EQ(offer.fault, "");
        EXPECT_EQ(offer.audioRefusal, "");
        const std::string audio = lower(section(offer.body, "audio"));
        EXPECT_TRUE(std::regex_search(audio, std::regex("a=rtpmap:111 opus/48000/2\r\n"))) << audio;
        EXPECT_TRUE(std::regex_search(audio, std::regex("a=fmtp:111 [^\r]*minptime=10"))) << audio;
        EXPECT_TRUE(std::regex_search(audio, std::regex("a=fmtp:111 [^\r]*useinbandfec=1"))) << audio;
        EXPECT_TRUE(std::regex_search(audio, std::regex("a=fmtp:111 [^\r]*usedtx=1"))) << audio;
        EXPECT_TRUE(offer.prefersDtx) << "the peer reads the wish for DTX as a standard sender does";
        EXPECT_NE(audio.find(microphone ? "a=sendrecv" : "a=recvonly"), std::string::npos) << audio;

        ASSERT_TRUE(waitUntil([&] { return frames.has("session.created"); }, 10s));
        EXPECT_TRUE(connector.isOpen());
        // The peer's tone is heard here and published; ours reaches the peer.
        ASSERT_TRUE(waitUntil([&] { return heard > 0.05; }, 10s));
        if (microphone) {
            ASSERT_TRUE(waitUntil([&] { return peer.receivedLevel() > 0.05; }, 10s));
            ASSERT_TRUE(waitUntil([&] { return sent > 0.05; }, 10s));
        }
        run(connector.disconnect());
        EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
    }
}

// A service that refuses the audio section (as libwebrtc does with Opus it cannot take) fails the
// connect with a clear cause before webrtcbin sees the answer: applying it would abort the process.
TEST(WebRTCAgentConnector, AnAnswerThatRefusesTheAudioFailsTheConnectAndTheProcessLivesOn)
{
    for (const bool microphone : {true, false}) {
        SCOPED_TRACE(microphone ? "with a microphone" : "without a microphone");
        tandrel::test::LogCapture log;
        VoicePeer peer;
        peer.setBehaviour({.refuseAudio = true});
        VoiceRig rig;
        if (!microphone)
            rig.listed->inputs.clear();
        WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());

        const std::string failure = failureOf(connector.connect(peer.url(), "gpt-realtime", kToken));
        EXPECT_EQ(failure.rfind("Failed to establish WebRTC connection: ", 0), 0u) << failure;
        EXPECT_NE(failure.find("The realtime service refused the audio: the audio section was refused (port 0)"),
                  std::string::npos)
            << failure;
        EXPECT_TRUE(log.contains("WebRTC: Failed to connect"));
        EXPECT_FALSE(connector.isOpen());
        EXPECT_FALSE(connector.levelTimerActive());
        EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
        EXPECT_FALSE(log.contains(kToken));
    }
}

// The strict peer reads offers as a libwebrtc answerer does. The connector's own offer is the
// starting point; each case spoils one part of it.
TEST(WebRTCAgentConnector, TheStrictPeerRefusesWhatAStandardStackRefuses)
{
    VoicePeer peer;
    VoiceRig rig;
    std::string offer;
    {
        WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
        run(connector.connect(peer.url(), "gpt-realtime", kToken));
        offer = peer.offers().front().body;
        run(connector.disconnect());
    }
    const std::regex fingerprint("a=fingerprint:sha-256 ([0-9A-F:]+)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(offer, found, fingerprint)) << offer;
    const std::string digest = found[1];
    struct Case {
        const char* name;
        std::string offer;
        const char* audioRefusal; // the answer's audio is refused
        const char* fault;        // the whole offer is refused
    };
    const std::vector<Case> cases = {
        {"as made", offer, nullptr, nullptr},
        {"Opus without its channel count", replaced(offer, "OPUS/48000/2", "OPUS/48000"), "opus/48000/2", nullptr},
        {"Opus at another rate", replaced(offer, "OPUS/48000/2", "OPUS/16000/2"), "opus/48000/2", nullptr},
        {"no fingerprint", std::regex_replace(offer, std::regex("a=fingerprint:[^\r]*\r\n"), ""), nullptr, "no a=fingerprint"},
        {"a fingerprint cut short", replaced(offer, digest, digest.substr(0, digest.size() - 3)), nullptr, "malformed a=fingerprint"},
        {"a fingerprint of an unknown hash", replaced(offer, "sha-256 ", "sha-999 "), nullptr, "malformed a=fingerprint"},
        {"an offer that takes the DTLS role", replaced(offer, "a=setup:actpass", "a=setup:active"), nullptr, "a=setup:actpass"},
        {"no sctp-port", std::regex_replace(offer, std::regex("a=sctp-port:[^\r]*\r\n"), ""), nullptr, "sctp-port"},
        {"no data channel", offer.substr(0, offer.find("m=application")), nullptr, "0 data-channel sections"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        std::string failure;
        try {
            answer = run(postSdpOffer(peer.url(), kToken, c.offer, SdpExchangeLimits{}));
        } catch (const std::exception& e) {
            failure = e.what();
        }
        const auto& judged = peer.offers().back();
        if (c.fault) {
            EXPECT_NE(failure.find("status 400"), std::string::npos) << failure;
            EXPECT_NE(judged.fault.find(c.fault), std::string::npos) << judged.fault;
            continue;
        }
        ASSERT_EQ(failure, "");
        EXPECT_EQ(judged.fault, "");
        if (c.audioRefusal) {
            EXPECT_NE(judged.audioRefusal.find(c.audioRefusal), std::string::npos) << judged.audioRefusal;
            EXPECT_EQ(audioRefusal(answer), "the audio section was refused (port 0)") << answer;
            EXPECT_NE(answer.find("m=audio 0 "), std::string::npos) << answer;
        } else {
            EXPECT_EQ(judged.audioRefusal, "");
            EXPECT_EQ(audioRefusal(answer), "") << answer;
        }
    }
    peer.endSessions();
}

// A muted speaker stays silent from the first sound of the model's voice on; unmuting lets it through.
TEST(WebRTCAgentConnector, TheSpeakerMutedBeforeTheVoiceArrivesStaysSilent)
{
    VoicePeer peer;
    VoiceRig rig;
    rig.devices.setOutputMuted(true);
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    double heard = 0;
    auto a = rig.levels.inputLevelStream().listen([&](const double& v) { heard = std::max(heard, v); });
    run(connector.connect(peer.url(), "gpt-realtime", kToken));

    // The voice arrives (the meter shows it) while the speaker gets nothing but silence.
    ASSERT_TRUE(waitUntil([&] { return heard > 0.05; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return test::lastPlayed(rig.speaker->load()).has_value(); }, 10s));
    const GstClockTime since = *test::lastPlayed(rig.speaker->load());
    ASSERT_TRUE(waitUntil([&] { return test::lastPlayed(rig.speaker->load()) > since + GST_SECOND / 2; }, 10s));
    EXPECT_EQ(connector.speakerVolume(), 0.0);
    EXPECT_EQ(rig.speakerPeak->load(), 0.0f);

    rig.devices.setOutputMuted(false);
    EXPECT_TRUE(waitUntil([&] { return rig.speakerPeak->load() > 0.05f; }, 10s)) << rig.speakerPeak->load();
    run(connector.disconnect());
}

} // namespace
} // namespace tandrel::realtime
