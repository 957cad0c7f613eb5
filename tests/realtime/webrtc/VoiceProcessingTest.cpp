// The microphone's echo cancellation with the speaker looped back into the microphone, as laptop
// speakers next to a laptop microphone: the peer's tone (the far end) comes back through the
// microphone beside a near-end tone, and the peer measures both.
#include "realtime/webrtc/WebRTCAgentConnector.h"

#include "VoiceTestRig.h"
#include "core/json/RealText.h"
#include "realtime/webrtc/GstSupport.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "peers/ClientSecrets.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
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
             + json::realText(kNearEndHz) + " ! " + mono + " ! mix. audiomixer name=mix ! audioconvert")
                .c_str(),
            TRUE, nullptr);
    };
}

struct Heard {
    double farEndDb;
    double nearEndDb;
};

// Both tones' loudness at the peer, each averaged over the same `span` of audio.
Heard averagedOver(const voicepeer::VoicePeer& peer, std::chrono::milliseconds span)
{
    Heard sum{0, 0};
    int samples = 0;
    auto next = std::chrono::steady_clock::now();
    const auto end = next + span;
    waitUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) {
            sum.farEndDb += peer.receivedBandDb(kFarEndHz);
            sum.nearEndDb += peer.receivedBandDb(kNearEndHz);
            ++samples;
            next += 50ms;
        }
        return now >= end;
    }, span + 2s);
    return samples ? Heard{sum.farEndDb / samples, sum.nearEndDb / samples} : Heard{-100.0, -100.0};
}

struct Listened {
    Heard heard;
    double seconds; // from the connection to the end of the window that was kept
};

// What the peer hears through the loop, window after window of 3 s, until a window satisfies
// `enough` or the bound runs out; the last window's figures. The canceller adapts to the loop at
// the pace the machine lets it: a few seconds alone, much longer beside other work.
Listened heardAtThePeer(const VoiceProcessing& processing, const std::function<bool(const Heard&)>& enough)
{
    constexpr auto kBound = 60s;
    voicepeer::VoicePeer peer;
    test::VoiceRig rig;
    rig.devices.setInputMuted(false);
    WebRTCConnectorSettings settings = rig.settings();
    settings.processing = processing;
    loopSpeakerIntoMicrophone(settings);
    WebRTCAgentConnector connector(rig.devices, rig.levels, settings);
    run(connector.connect(peer.url(), "gpt-realtime", peers::mintClientSecret()));
    const auto connected = std::chrono::steady_clock::now();
    // Windows begin once the microphone's own tone arrives, so none holds the silence before it.
    EXPECT_TRUE(waitUntil([&] { return peer.receivedBandDb(kNearEndHz) > -40.0; }, 30s)) << "the microphone is heard";
    Heard heard{};
    do {
        heard = averagedOver(peer, 3s);
    } while (!enough(heard) && std::chrono::steady_clock::now() - connected < kBound);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - connected).count();
    run(connector.disconnect());
    peer.endSessions();
    return {heard, seconds};
}

TEST(VoiceProcessing, TheEchoCancellerTakesTheSpeakerOutOfTheMicrophoneAndKeepsTheVoice)
{
    // The unprocessed loop is the reference: both tones at their full level once the audio flows.
    const Heard raw = heardAtThePeer({false, false, false}, [](const Heard& h) {
        return h.farEndDb > -40.0 && h.nearEndDb > -40.0;
    }).heard;
    const Listened cancelled = heardAtThePeer({true, false, false}, [&](const Heard& h) {
        return raw.farEndDb - h.farEndDb >= 20.0 && h.nearEndDb > raw.nearEndDb - 6.0;
    });
    const Listened processed = heardAtThePeer({true, true, true}, [&](const Heard& h) {
        return raw.farEndDb - h.farEndDb >= 20.0 && h.nearEndDb - h.farEndDb >= 20.0;
    });
    const double attenuation = raw.farEndDb - cancelled.heard.farEndDb;
    const auto dB = [](double value) { return json::fixedRealText(value, 1) + " dB"; };
    const auto after = [](double seconds) { return "after " + json::fixedRealText(seconds, 0) + " s"; };
    std::printf("%s\n", ("far end at the peer: " + dB(raw.farEndDb) + " raw, " + dB(cancelled.heard.farEndDb)
                         + " cancelled (" + dB(attenuation) + " less, " + after(cancelled.seconds) + "), "
                         + dB(processed.heard.farEndDb) + " with all processing (" + after(processed.seconds) + ")\n"
                         + "near end at the peer: " + dB(raw.nearEndDb) + " raw, " + dB(cancelled.heard.nearEndDb)
                         + " cancelled, " + dB(processed.heard.nearEndDb) + " with all processing")
                            .c_str());
    RecordProperty("far_end_attenuation_db", json::fixedRealText(attenuation, 6));
    RecordProperty("cancelled_after_s", json::fixedRealText(cancelled.seconds, 6));
    RecordProperty("processed_after_s", json::fixedRealText(processed.seconds, 6));

    // Without processing the loop is heard at the peer: the test hears what it means to.
    EXPECT_GT(raw.farEndDb, -40.0);
    EXPECT_GT(raw.nearEndDb, -40.0);
    EXPECT_GE(attenuation, 20.0);
    EXPECT_GE(raw.farEndDb - processed.heard.farEndDb, 20.0);
    // The near-end voice passes the canceller, and stands well above the echo with everything on
    // (noise suppression takes some of a steady tone too).
    EXPECT_GT(cancelled.heard.nearEndDb, raw.nearEndDb - 6.0);
    EXPECT_GE(processed.heard.nearEndDb - processed.heard.farEndDb, 20.0);
    EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
}

// Takes an element's factory out of GStreamer's registry while it lives, as on a machine whose
// GStreamer lacks the plugin, and puts it back after.
class HiddenElement {
public:
    explicit HiddenElement(const char* name)
        : m_registry(gst_registry_get()), m_feature(gst_registry_lookup_feature(m_registry, name))
    {
        if (m_feature)
            gst_registry_remove_feature(m_registry, m_feature);
    }
    ~HiddenElement()
    {
        if (!m_feature)
            return;
        gst_registry_add_feature(m_registry, m_feature);
        gst_object_unref(m_feature);
    }
    HiddenElement(const HiddenElement&) = delete;
    HiddenElement& operator=(const HiddenElement&) = delete;

    bool hidden() const { return m_feature != nullptr; }

private:
    GstRegistry* m_registry;
    GstPluginFeature* m_feature;
};

TEST(VoiceProcessing, WithoutTheProcessingElementsTheMicrophoneStillReachesThePeerWithOneWarning)
{
    gst::ensureInitialised();
    const struct {
        const char* element;
        const char* warning;
    } cases[] = {
        {"webrtcdsp", "WebRTC: The GStreamer element webrtcdsp is not available"},
        {"webrtcechoprobe", "WebRTC: The GStreamer element webrtcechoprobe is not available"},
    };
    // Each plugin is loaded before its element is taken away: one first loaded after its element
    // was put back does not make it again.
    for (const auto& c : cases)
        if (GstElement* element = gst_element_factory_make(c.element, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        HiddenElement hidden(c.element);
        ASSERT_TRUE(hidden.hidden()) << "GStreamer has no " << c.element << " to take away";
        ASSERT_EQ(gst_element_factory_make(c.element, nullptr), nullptr);

        tandrel::test::LogCapture log;
        voicepeer::VoicePeer peer;
        test::VoiceRig rig;
        rig.devices.setInputMuted(false);
        WebRTCConnectorSettings settings = rig.settings();
        settings.processing = {true, true, true};
        WebRTCAgentConnector connector(rig.devices, rig.levels, settings);
        run(connector.connect(peer.url(), "gpt-realtime", peers::mintClientSecret()));

        EXPECT_TRUE(connector.hasMicrophone());
        EXPECT_NE(rig.microphone->load(), nullptr);
        // The microphone's tone arrives.
        EXPECT_TRUE(waitUntil([&] { return peer.receivedLevel() > 0.05; }, 10s)) << peer.receivedLevel();
        EXPECT_EQ(log.countLinesStartingWith("WebRTC: The GStreamer element"), 1) << log.text();
        EXPECT_EQ(log.countLinesStartingWith(c.warning), 1);
        EXPECT_FALSE(log.contains("Failed to setup audio stream"));
        run(connector.disconnect());
        peer.endSessions();
    }
    GstElementFactory* back = gst_element_factory_find("webrtcdsp");
    EXPECT_NE(back, nullptr) << "put back";
    if (back)
        gst_object_unref(back);
    EXPECT_TRUE(waitUntil([] { return gst::livePipelines() == 0; }, 10s)) << gst::livePipelines();
}

} // namespace
} // namespace tandrel::realtime
