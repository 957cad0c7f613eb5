#pragma once

#include "core/audio/AudioDeviceRepository.h"
#include "core/preferences/PreferencesStore.h"
#include "realtime/AudioLevelDataSource.h"
#include "realtime/webrtc/WebRTCAgentConnector.h"

#include <gst/gst.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel::realtime::test {

// Devices as the tests want them: a test microphone, or none at all.
class ListedDevices : public AudioDeviceEnumerator {
public:
    std::vector<MediaDeviceInfo> inputs{{"test-mic", "Test microphone", "audioinput"}};
    std::vector<MediaDeviceInfo> outputs{{"test-speaker", "Test speaker", "audiooutput"}};
    std::vector<MediaDeviceInfo> enumerateDevices() override
    {
        auto all = inputs;
        all.insert(all.end(), outputs.begin(), outputs.end());
        return all;
    }
};

// No sound card here: the microphone is a live test tone and the speaker a fake sink that keeps time. Loopback
// ICE only, no STUN.
struct VoiceRig {
    std::shared_ptr<ListedDevices> listed = std::make_shared<ListedDevices>();
    QTemporaryDir preferencesFolder;
    AudioDeviceRepositoryImpl devices{listed, std::make_shared<PreferencesStore>(preferencesFolder.path().toStdString())};
    AudioLevelDataSource levels;
    // The latest capture and playback elements made for the connector.
    std::shared_ptr<std::atomic<GstElement*>> microphone = std::make_shared<std::atomic<GstElement*>>(nullptr);
    std::shared_ptr<std::atomic<GstElement*>> speaker = std::make_shared<std::atomic<GstElement*>>(nullptr);
    // The loudest sample (0..1) the speakers were handed since the last reset.
    std::shared_ptr<std::atomic<float>> speakerPeak = std::make_shared<std::atomic<float>>(0.0f);

    WebRTCConnectorSettings settings(std::chrono::milliseconds sdpTimeout = std::chrono::seconds(5)) const
    {
        WebRTCConnectorSettings s;
        s.stunServer.clear();
        s.iceLocalAddresses = {"127.0.0.1"};
        s.connectTimeout = std::chrono::seconds(20);
        s.sdpTimeout = sdpTimeout;
        auto mic = microphone;
        s.makeSource = [mic](const AudioDevice&) {
            GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
            g_object_set(source, "is-live", TRUE, "freq", 300.0, "volume", 0.5, nullptr);
            mic->store(source);
            return source;
        };
        auto out = speaker;
        auto peak = speakerPeak;
        s.makeSink = [out, peak](const std::optional<AudioDevice>&) {
            // Keeps time like a sound card: each buffer waits inside the sink until it is due.
            GstElement* bin = gst_parse_bin_from_description(
                "audioconvert ! audio/x-raw,format=F32LE ! fakesink name=speaker sync=true signal-handoffs=true", TRUE,
                nullptr);
            GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "speaker");
            g_signal_connect_data(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                auto& loudest = *static_cast<std::shared_ptr<std::atomic<float>>*>(data);
                GstMapInfo map;
                if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
                    return;
                const auto* samples = reinterpret_cast<const float*>(map.data);
                float buffered = 0.0f;
                for (std::size_t i = 0; i < map.size / sizeof(float); ++i)
                    buffered = std::max(buffered, std::abs(samples[i]));
                gst_buffer_unmap(buffer, &map);
                if (buffered > loudest->load())
                    loudest->store(buffered);
            }), new std::shared_ptr<std::atomic<float>>(peak),
            +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::atomic<float>>*>(data); }, GConnectFlags(0));
            out->store(sink);
            gst_object_unref(sink); // the bin keeps it
            return bin;
        };
        return s;
    }
};

// The time stamp of the latest buffer the fake speaker was handed; none before the first.
inline std::optional<GstClockTime> lastPlayed(GstElement* sink)
{
    if (!sink)
        return std::nullopt;
    GstSample* sample = nullptr;
    g_object_get(sink, "last-sample", &sample, nullptr);
    if (!sample)
        return std::nullopt;
    const GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstClockTime pts = buffer ? GST_BUFFER_PTS(buffer) : GST_CLOCK_TIME_NONE;
    gst_sample_unref(sample);
    return pts;
}

inline int threadCount() { return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

} // namespace tandrel::realtime::test
