// The voice transport on loopback against the voice peer, with a microphone and its processing:
// how long the first connect of a process takes and where its time goes (GStreamer's start, the
// DTLS certificate, our setup, ICE), how long later connects take until the data channel is open
// (and how much of it is our own work: the target is under 50 ms), and how long
// a tone takes from the microphone to the level meter at the peer (which includes the peer's
// jitter buffer and its 20 ms meter interval), and how often the levels reach the talk screen.

#include "core/audio/AudioDeviceRepository.h"
#include "core/preferences/PreferencesStore.h"
#include "realtime/AudioLevelDataSource.h"
#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/WebRTCAgentConnector.h"
#include "peers/ClientSecrets.h"
#include "voicepeer/VoicePeer.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace tandrel;
using namespace tandrel::realtime;

class OneMicrophone : public AudioDeviceEnumerator {
public:
    std::vector<MediaDeviceInfo> enumerateDevices() override { return {{"bench-mic", "Bench microphone", "audioinput"}}; }
};

struct Rig {
    QTemporaryDir preferencesFolder;
    AudioDeviceRepositoryImpl devices{std::make_shared<OneMicrophone>(),
                                      std::make_shared<PreferencesStore>(preferencesFolder.path().toStdString())};
    AudioLevelDataSource levels;
    std::shared_ptr<std::atomic<GstElement*>> microphone = std::make_shared<std::atomic<GstElement*>>(nullptr);

    WebRTCConnectorSettings settings() const
    {
        WebRTCConnectorSettings s;
        s.stunServer.clear();
        s.iceLocalAddresses = {"127.0.0.1"};
        auto mic = microphone;
        s.makeSource = [mic](const AudioDevice&) {
            GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
            g_object_set(source, "is-live", TRUE, "freq", 300.0, "volume", 0.0, "samplesperbuffer", 480, nullptr);
            mic->store(source);
            return source;
        };
        s.makeSink = [](const std::optional<AudioDevice>&) {
            GstElement* sink = gst_element_factory_make("fakesink", nullptr);
            g_object_set(sink, "sync", FALSE, nullptr);
            return sink;
        };
        return s;
    }
};

template <class Task>
void await(Task task)
{
    QCoro::waitFor(std::move(task));
}

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double milliseconds(std::chrono::microseconds span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Registered first, so it runs in a process where nothing has connected yet.
void BM_FirstConnectInTheProcess(benchmark::State& state)
{
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto started = Clock::now();
        gst::ensureInitialised();
        const auto initialised = Clock::now();
        // webrtcbin's DTLS elements share one certificate per process, made with the first of them.
        if (GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr))
            gst_object_unref(gst_object_ref_sink(dtls));
        const auto certified = Clock::now();
        voicepeer::VoicePeer peer;
        Rig rig;
        WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
        await(connector.connect(peer.url(), "gpt-realtime", tandrel::peers::mintClientSecret()));
        const ConnectTimings t = connector.lastConnectTimings();
        const auto gstStart = std::chrono::duration_cast<std::chrono::microseconds>(initialised - started);
        const auto certificate = std::chrono::duration_cast<std::chrono::microseconds>(certified - initialised);
        state.SetIterationTime(std::chrono::duration<double>(gstStart + certificate + t.total).count());
        state.counters["gstreamer_start_ms"] = milliseconds(gstStart);
        state.counters["certificate_ms"] = milliseconds(certificate);
        state.counters["app_share_ms"] = milliseconds(t.localSetup - t.iceGathering);
        state.counters["ice_gathering_ms"] = milliseconds(t.iceGathering);
        state.counters["sdp_exchange_ms"] = milliseconds(t.sdpExchange);
        state.counters["handshake_ms"] = milliseconds(t.handshake);
        await(connector.disconnect());
    }
}
BENCHMARK(BM_FirstConnectInTheProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConnectUntilChannelOpen(benchmark::State& state)
{
    voicepeer::VoicePeer peer;
    Rig rig;
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    double local = 0;
    double gathering = 0;
    double exchange = 0;
    double handshake = 0;
    for (auto _ : state) {
        await(connector.connect(peer.url(), "gpt-realtime", tandrel::peers::mintClientSecret()));
        const ConnectTimings t = connector.lastConnectTimings();
        state.SetIterationTime(std::chrono::duration<double>(t.total).count());
        local += milliseconds(t.localSetup - t.iceGathering);
        gathering += milliseconds(t.iceGathering);
        exchange += std::chrono::duration<double, std::milli>(t.sdpExchange).count();
        handshake += std::chrono::duration<double, std::milli>(t.handshake).count();
        await(connector.disconnect());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["app_share_ms"] = local / n;
    state.counters["ice_gathering_ms"] = gathering / n;
    state.counters["sdp_exchange_ms"] = exchange / n;
    state.counters["handshake_ms"] = handshake / n;
}
BENCHMARK(BM_ConnectUntilChannelOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ToneToPeerLevel(benchmark::State& state)
{
    voicepeer::VoicePeer peer;
    Rig rig;
    rig.devices.setInputMuted(false);
    WebRTCAgentConnector connector(rig.devices, rig.levels, rig.settings());
    await(connector.connect(peer.url(), "gpt-realtime", tandrel::peers::mintClientSecret()));
    GstElement* microphone = rig.microphone->load();
    int published = 0;
    auto counting = rig.levels.inputLevelStream().listen([&published](const double&) { ++published; });
    QElapsedTimer whole;
    whole.start();
    for (auto _ : state) {
        g_object_set(microphone, "volume", 0.0, nullptr);
        if (!spinUntil([&] { return peer.receivedLevel() < 0.01; }, 5s)) {
            state.SkipWithError("the peer never heard silence");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        g_object_set(microphone, "volume", 0.5, nullptr);
        if (!spinUntil([&] { return peer.receivedLevel() > 0.05; }, 5s)) {
            state.SkipWithError("the tone never reached the peer");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    // The talk screen's meter: levels published per second while connected (the poll runs every
    // 200 ms; a level equal to the one before is not published, so a steady tone gives fewer).
    state.counters["levels_per_s"] = published / (static_cast<double>(whole.nsecsElapsed()) / 1e9);
    await(connector.disconnect());
}
BENCHMARK(BM_ToneToPeerLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
