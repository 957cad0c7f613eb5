// The microphone's echo cancellation with the speaker looped back into the microphone, as laptop
// speakers next to a laptop microphone: the peer's tone (the far end) comes back through the
// microphone beside a near-end tone, and the peer measures both.
#include "realtime/webrtc/WebRTCAgentConnector.h"

#include "VoiceTestRig.h"
#include "realtime/webrtc/GstSupport.h"
#include "support/TestSupport.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

using tandrel::test::run;
using tandrel::test::waitUntil;

constexpr double kFarEndHz = 440.0; // the peer's tone
constexpr double kNearEndHz = 1250.0;

// Speaker and microphone joined on one inter-pipeline channel of their own; the microphone also
// hears the near-end tone.
void loopSpeakerIntoMicrophone(WebRTCConnectorSettings& settings)
{
    static std::atomic<int> loops{0};
    const std::string channel = "echo_loop_" + std::to_string(++loops);
    settings.makeSink = [channel](const std::optional<AudioDevice>&) {
        return gst_parse_bin_from_description(
            ("audioconvert ! audioresample ! interaudiosink sync=true channel=" + channel).c_str(), TRUE, nullptr);
    };
    settings.makeSource = [channel](const AudioDevice&) {
        const std::string mono = "audio/x-raw,format=S16LE,rate=48000,channels=1";
        return gst_parse_bin_from_description(
            ("interaudiosrc channel=" + channel
             + " buffer-time=200000000 latency-time=20000000 period-time=10000000 ! audioconvert ! audioresample ! "
             + mono + " ! mix. audiotestsrc is-live=true samplesperbuffer=480 volume=0.2 freq="
             + std::to_string(kNearEndHz) + " ! " + mono + " ! mix. audiomixer name=mix ! audioconvert")
                .c_str(),
            TRUE, nullptr);
    };
}

// The band's loudness at the peer, averaged over `span` of audio.
double averageDb(const voicepeer::VoicePeer& peer, double hz, std::chrono::milliseconds span)
{
    double sum = 0;
    int samples = 0;
    auto next = std::chrono::steady_clock::now();
    const auto end = next + span;
    waitUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) {
            sum += peer.receivedBandDb(hz);
            ++samples;
            next += 50ms;
        }
        return now >= end;
    }, span + 2s);
    return samples ? sum / samples : -100.0;
}

struct Heard {
    double farEndDb;
    double nearEndDb;
};

Heard heardAtThePeer(const VoiceProcessing& processing)
{
    voicepeer::VoicePeer peer;
    test::VoiceRig rig;
    rig.devices.setInputMuted(false);
    WebRTCConnectorSettings settings = rig.settings();
    settings.processing = processing;
    loopSpeakerIntoMicrophone(settings);
    WebRTCAgentConnector connector(rig.devices, rig.levels, settings);
    run(connector.connect(peer.url(), "gpt-realtime", "ek_echo"));
    averageDb(peer, kFarEndHz, 4s); // the canceller converges
    const Heard heard{averageDb(peer, kFarEndHz, 3s), averageDb(peer, kNearEndHz, 3s)};
    run(connector.disconnect());
    peer.endSessions();
    return heard;
}

TEST(VoiceProcessing, TheEchoCancellerTakesTheSpeakerOutOfTheMicrophoneAndKeepsTheVoice)
{
    const Heard raw = heardAtThePeer({false, false, false});
    const Heard cancelled = heardAtThePeer({true, false, false});
    const Heard processed = heardAtThePeer({true, true, true});
    const double attenuation = raw.farEndDb - cancelled.farEndDb;
    std::printf("far end at the peer: %.1f dB raw, %.1f dB cancelled (%.1f dB less), %.1f dB with all processing\n"
                "near end at the peer: %.1f dB raw, %.1f dB cancelled, %.1f dB with all processing\n",
                raw.farEndDb, cancelled.farEndDb, attenuation, processed.farEndDb, raw.nearEndDb,
                cancelled.nearEndDb, processed.nearEndDb);
    RecordProperty("far_end_attenuation_db", std::to_string(attenuation));

    // Without processing the loop is heard at the peer: the test hears what it means to.
    EXPECT_GT(raw.farEndDb, -40.0);
    EXPECT_GT(raw.nearEndDb, -40.0);
    EXPECT_GE(attenuation, 20.0);
    EXPECT_GE(raw.farEndDb - processed.farEndDb, 20.0);
    // The near-end voice passes the canceller, and stands well above the echo with everything on
    // (noise suppression takes some of a steady tone too).
    EXPECT_GT(cancelled.nearEndDb, raw.nearEndDb - 6.0);
    EXPECT_GE(processed.nearEndDb - processed.farEndDb, 20.0);
    EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
}

} // namespace
} // namespace tandrel::realtime
