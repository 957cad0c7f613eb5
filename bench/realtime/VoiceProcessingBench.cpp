// The microphone's processing (echo cancellation, noise suppression, gain control) as the voice
// connector sets it up: the time a 10 ms capture buffer spends inside it and the CPU it costs per
// second of audio, against the same live pipeline without it.

#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/VoiceProcessing.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace tandrel::realtime;
using Clock = std::chrono::steady_clock;

// Mono signed 16-bit audio at 48 kHz. With the 480 samples per buffer that the tones use, each
// buffer holds 480 / 48000 = 10 ms.
constexpr const char* kCaptureCaps = "audio/x-raw,format=S16LE,rate=48000,channels=1";

// CPU time of the whole process across all of its threads, so GStreamer's streaming threads are
// counted too.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// When each buffer (by its time stamp) entered and left the element under test.
struct Transit {
    // The probes run on streaming threads, so both callbacks take this lock before touching the
    // map and the totals.
    std::mutex mutex;
    // Buffers are matched by their presentation time stamp, so a buffer is timed only if the
    // element under test keeps its PTS unchanged.
    std::map<GstClockTime, Clock::time_point> entered;
    double totalMs = 0;
    double worstMs = 0;
    int buffers = 0;
};

GstPadProbeReturn onEnter(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* transit = static_cast<Transit*>(data);
    std::lock_guard lock(transit->mutex);
    transit->entered[GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info))] = Clock::now();
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onLeave(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* transit = static_cast<Transit*>(data);
    std::lock_guard lock(transit->mutex);
    const auto found = transit->entered.find(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
    // A buffer that leaves with a PTS never seen on entry is not counted.
    if (found != transit->entered.end()) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - found->second).count();
        transit->totalMs += ms;
        transit->worstMs = std::max(transit->worstMs, ms);
        ++transit->buffers;
        // The map is ordered by PTS, so this drops the matched entry and every earlier one.
        // Buffers that entered but never left with the same stamp therefore do not pile up.
        transit->entered.erase(transit->entered.begin(), std::next(found));
    }
    return GST_PAD_PROBE_OK;
}

GstElement* liveTone(double frequency)
{
    GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
    // Live, so the tone is produced at the real-time rate instead of as fast as possible.
    g_object_set(source, "is-live", TRUE, "samplesperbuffer", 480, "freq", frequency, nullptr);
    return source;
}

GstElement* capsFilter()
{
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps* caps = gst_caps_from_string(kCaptureCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

GstElement* clockedSink()
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // Synchronising to the clock keeps the sink consuming at real-time pace, as a capture device
    // would.
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

// A live capture (a tone, and a far-end tone on the speaker path) through the processing, or
// through plain identities when `processing` is off; 3 s of audio per iteration.
void runVoiceProcessing(benchmark::State& state, bool processing)
{
    gst::ensureInitialised();
    // Each iteration reports exactly this fixed wall time. What actually varies is reported in the
    // counters.
    constexpr double kSeconds = 3.0;
    double cpu = 0;
    Transit transit;
    for (auto _ : state) {
        GstElement* pipeline = gst_pipeline_new("processing-bench");
        VoiceProcessingElements made;
        // Without processing, the identity stands in for the processor and echoProbe stays null,
        // so the speaker path gets an identity as well.
        if (processing)
            made = makeVoiceProcessingElements(VoiceProcessing{});
        else
            made.processor = gst_element_factory_make("identity", nullptr);
        // Stops the series if the processing elements could not be made. The pipeline is released
        // first because nothing has been added to it yet.
        if (!made.processor) {
            gst_object_unref(pipeline);
            state.SkipWithError("The GStreamer element webrtcdsp is not available");
            break;
        }
        GstElement* capture[] = {liveTone(1000.0), capsFilter(), made.processor, clockedSink()};
        for (GstElement* e : capture)
            gst_bin_add(GST_BIN(pipeline), e);
        gst_element_link_many(capture[0], capture[1], capture[2], capture[3], nullptr);
        // The speaker path, through the echo probe or the same stand-in.
        GstElement* speaker[] = {liveTone(440.0), capsFilter(),
                                 made.echoProbe ? made.echoProbe : gst_element_factory_make("identity", nullptr),
                                 clockedSink()};
        for (GstElement* e : speaker)
            gst_bin_add(GST_BIN(pipeline), e);
        gst_element_link_many(speaker[0], speaker[1], speaker[2], speaker[3], nullptr);
        GstPad* in = gst_element_get_static_pad(made.processor, "sink");
        GstPad* out = gst_element_get_static_pad(made.processor, "src");
        // Probes on the processor's own sink and src pads, so the transit time covers only the
        // time spent inside it.
        gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, onEnter, &transit, nullptr);
        gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, onLeave, &transit, nullptr);
        gst_object_unref(in);
        gst_object_unref(out);

        // The CPU reading brackets the start, the 3 s of playing, and the shutdown to NULL.
        const double cpuBefore = processSeconds();
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        gst_element_set_state(pipeline, GST_STATE_NULL);
        cpu += processSeconds() - cpuBefore;
        gst_object_unref(pipeline);
        state.SetIterationTime(kSeconds);
    }
    const double n = static_cast<double>(state.iterations());
    // For example, 0.6 s of CPU over 2 iterations gives 0.6 × 1000 / (3 × 2) = 100 ms per second
    // of audio.
    state.counters["cpu_ms_per_audio_s"] = cpu * 1000.0 / (kSeconds * n);
    // Reports 0 if no buffer was ever matched, which avoids dividing by zero.
    state.counters["transit_mean_ms"] = transit.buffers ? transit.totalMs / transit.buffers : 0.0;
    state.counters["transit_worst_ms"] = transit.worstMs;
}

void BM_CaptureWithoutProcessing(benchmark::State& state) { runVoiceProcessing(state, false); }
// Two iterations of 3 s each, so each series plays 6 s of audio.
BENCHMARK(BM_CaptureWithoutProcessing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CaptureWithProcessing(benchmark::State& state) { runVoiceProcessing(state, true); }
BENCHMARK(BM_CaptureWithProcessing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
