/*
 * Connects to a realtime voice service over WebRTC with a GStreamer webrtcbin. connect builds one
 * Session holding the pipeline, the microphone chain and the data channel, makes a complete offer,
 * exchanges it over HTTP and waits until both the peer connection and the data channel are up.
 * GStreamer signals fire on its own threads and reach the connector only through postToSession,
 * which drops work for a session that is gone; each event-loop handler also checks that its
 * session is still m_session. The playback branch is built on a streaming thread when the model's
 * audio pad appears, so those fields sit behind mediaMutex. Text frames leave through m_frames,
 * drops through m_closed, levels through a timer, and teardown undoes a session step by step.
 */
#include "realtime/webrtc/WebRTCAgentConnector.h"

#include "core/async/UncaughtErrors.h"
#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/streams/EventLoop.h"
#include "realtime/webrtc/GstAudioDevices.h"
#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/OpusSdp.h"
#include "realtime/webrtc/SdpExchange.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <mutex>

namespace tandrel::realtime {

using namespace std::chrono;

namespace {

// Sent as the model query item by withModel, whatever the url held before.
constexpr const char* kModel = "gpt-realtime";
// Label of the channel this side creates, and the only label adopted when the service opens a
// channel of its own.
constexpr const char* kChannelLabel = "oai-events";

// Log text for a peer-connection state; an int outside the enum falls out of the switch and gives
// unknown.
std::string connectionStateName(int state)
{
    switch (static_cast<GstWebRTCPeerConnectionState>(state)) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return "new";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return "connected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return "disconnected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return "failed";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return "closed";
    }
    return "unknown";
}

std::string channelStateName(int state)
{
    switch (static_cast<GstWebRTCDataChannelState>(state)) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return "open";
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return "closing";
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return "closed";
    default: return "unknown";
    }
}

// Replaces every model item in the query with kModel and keeps the other items; for example
// ?model=x&a=1 becomes ?a=1&model=gpt-realtime, because the new item is appended after the
// remaining ones.
std::string withModel(const std::string& url)
{
    QUrl address(QString::fromStdString(url));
    QUrlQuery query(address);
    query.removeAllQueryItems(QStringLiteral("model"));
    query.addQueryItem(QStringLiteral("model"), QString::fromLatin1(kModel));
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded).toStdString();
}

// Unlike a bare factory call, a missing plugin becomes a StateError, which aborts the capture
// chain or the connect that asked for the element.
GstElement* makeElement(const char* factory, const char* name = nullptr)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        throw StateError(std::string("The GStreamer element ") + factory + " is not available");
    return element;
}

using WeakSession = std::weak_ptr<WebRTCAgentConnector::Session>;

// Destroy notify for the WeakSession that connectSignal allocates; GLib calls it when the handler
// is disconnected or its instance is finalized, so each copy is freed once.
void freeWeak(gpointer data, GClosure*) { delete static_cast<WeakSession*>(data); }

} // namespace

// State of one connection attempt, owned by the connector through m_session and seen by every
// GStreamer callback only through weak pointers; a new connect or a teardown replaces it instead
// of reusing it.
struct WebRTCAgentConnector::Session {
    // Cleared by teardown; work posted from GStreamer's threads reaches the connector through it.
    WebRTCAgentConnector* owner = nullptr;
    // Our reference from gst_pipeline_new; the pipeline owns every element added to it, and
    // teardown drops this reference.
    GstElement* pipeline = nullptr;
    // Borrowed: the pipeline owns it.
    GstElement* webrtc = nullptr;
    GstElement* micVolume = nullptr; // in the pipeline; null without a microphone
    GstElement* micSource = nullptr; // the capture element, swapped on a device change
    GstWebRTCDataChannel* channel = nullptr; // our reference
    std::vector<std::pair<gpointer, gulong>> handlers; // (instance, handler id), to cut at teardown

    // The playback branch is built on a streaming thread when the model's audio arrives.
    std::mutex mediaMutex;
    GstElement* speakerVolume = nullptr;
    GstElement* speakerSink = nullptr; // the playback element, swapped on a device change
    GstElement* speakerFeed = nullptr; // the element whose output the playback element takes
    GstElement* echoProbe = nullptr;   // in the pipeline, linked into the playback branch when it comes
    bool speakerMuted = false;         // holds from the start, also before the model's audio arrives
    std::optional<AudioDevice> outputDevice;
    std::function<GstElement*(const std::optional<AudioDevice>&)> makeSink;
    // One measurement per poll: a meter that posts more often only wakes the bus for nothing.
    guint64 levelIntervalNs = 0;

    // Written by the bus sync handler on streaming threads and read by pollLevels on the event
    // loop, hence atomics rather than the mutex; inputLevel comes from voice_level (the model's
    // voice), outputLevel from mic_level (the microphone).
    std::atomic<double> inputLevel{0.0};
    std::atomic<double> outputLevel{0.0};

    // Event-loop side.
    std::unique_ptr<Wakeup> connectionWait = std::make_unique<Wakeup>();
    // Woken once ICE gathering reports complete, or by teardown; connect waits on it so the offer
    // carries all candidates.
    std::unique_ptr<Wakeup> gathered = std::make_unique<Wakeup>();
    // Woken when the channel reaches CLOSED, or by teardown; disconnect waits on it for a graceful
    // close.
    std::unique_ptr<Wakeup> channelClosed = std::make_unique<Wakeup>();
    // Set before connectionWait is woken by a failure, so connect throws this reason instead of a
    // time-out; connectionWait itself is woken once peerConnected and channelOpen both hold, or by
    // the first failure.
    std::optional<std::string> failure;
    // Set when this side closes, so the CLOSED states that follow are not reported as drops by the
    // far end.
    bool closingByUs = false;
    bool peerConnected = false;
    bool channelOpen = false;
    bool everOpen = false;

    // Each handler gets a fresh heap WeakSession as user data, so a callback that fires after the
    // session is gone finds nothing to lock; the id is kept so teardown and adoptChannel can
    // disconnect it.
    void connectSignal(gpointer instance, const char* signal, GCallback callback,
                       const std::shared_ptr<Session>& self)
    {
        const gulong id = g_signal_connect_data(instance, signal, callback, new WeakSession(self), freeWeak,
                                                GConnectFlags(0));
        handlers.emplace_back(instance, id);
    }
};

namespace {

// Everything below runs on GStreamer's threads: read what is needed there and hand the rest to
// the event loop, where the connector lives.
void postToSession(const WeakSession& weak, std::function<void(WebRTCAgentConnector::Session&)> work)
{
    // Captures the weak pointer, not the session: a session released before the loop runs this
    // turns the work into a no-op.
    postToEventLoop([weak, work = std::move(work)] {
        if (auto session = weak.lock())
            work(*session);
    });
}

// A sync handler, so it runs on whichever thread posts the message; it receives a raw Session
// pointer, which is why teardown removes it before the pipeline is released.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* session = static_cast<WebRTCAgentConnector::Session*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure* s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level")) {
            // Only the two meters named in this file count: mic_level in the capture chain and
            // voice_level in the playback branch; any other level message is ignored.
            const std::string source = GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
            const double level = gst::loudestLinearRms(s);
            if (source == "mic_level")
                session->outputLevel = level;
            else if (source == "voice_level")
                session->inputLevel = level;
        }
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        // Media errors are only logged here; they do not end the session by themselves.
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const std::string text = error && error->message ? error->message : "unknown media error";
        g_clear_error(&error);
        LogService::e("WebRTC: Media error", text);
    }
    // Nobody pops this bus: keeping the messages would only pile them up. A dropped message is
    // ours to release, or it keeps its source (the pipeline) alive.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

// Missing element factories fall back to the default device elements; the level timer is
// configured here but started only once a connection is open.
WebRTCAgentConnector::WebRTCAgentConnector(AudioDeviceRepository& devices, AudioLevelDataSource& levels,
                                           WebRTCConnectorSettings settings, QObject* parent)
    : QObject(parent), m_devices(devices), m_levels(levels), m_settings(std::move(settings))
{
    if (!m_settings.makeSource)
        m_settings.makeSource = makeAudioSourceElement;
    if (!m_settings.makeSink)
        m_settings.makeSink = makeAudioSinkElement;
    m_levelTimer.setInterval(m_settings.levelInterval);
    QObject::connect(&m_levelTimer, &QTimer::timeout, this, &WebRTCAgentConnector::pollLevels);
}

// Tears down without the graceful channel close that disconnect performs, since a destructor
// cannot wait.
WebRTCAgentConnector::~WebRTCAgentConnector()
{
    if (m_session)
        teardown();
}

// Open only when the peer connection is connected and the data channel is open; either alone is
// not enough.
bool WebRTCAgentConnector::isOpen() const { return m_connected && m_session && m_session->channelOpen; }

bool WebRTCAgentConnector::hasMicrophone() const { return m_session && m_session->micVolume; }

// Reads the live mute property of mic_volume; nullopt when no capture chain was built, for example
// with no selected input device or after a failed setup.
std::optional<bool> WebRTCAgentConnector::microphoneEnabled() const
{
    if (!hasMicrophone())
        return std::nullopt;
    gboolean muted = FALSE;
    g_object_get(m_session->micVolume, "mute", &muted, nullptr);
    return !muted;
}

// Locked because the playback branch may be built at the same moment on a streaming thread;
// nullopt until the model's audio arrives. Output mute is applied as volume 0.0, so a muted
// speaker reports 0.0.
std::optional<double> WebRTCAgentConnector::speakerVolume() const
{
    if (!m_session)
        return std::nullopt;
    std::lock_guard lock(m_session->mediaMutex);
    if (!m_session->speakerVolume)
        return std::nullopt;
    gdouble volume = 0.0;
    g_object_get(m_session->speakerVolume, "volume", &volume, nullptr);
    return volume;
}

// Returns once both the peer connection and the data channel are up, or throws AppError. Steps run
// in order: output device, pipeline and signals, microphone, PLAYING, data channel, device
// subscriptions, complete offer, SDP exchange, then the wait for connected and open. After every
// co_await it checks that the connector still exists and still owns this session, since a new
// connect or a teardown may have run meanwhile.
QCoro::Task<void> WebRTCAgentConnector::connect(std::string url, std::string /*model*/, std::string token)
{
    LogService::i("WebRTC: Initializing connection to " + url);
    // Guards every resume: the connector may be destroyed while this coroutine is suspended.
    QPointer<WebRTCAgentConnector> self = this;
    // A previous session is torn down first; its pending waits wake with a failure, so an older
    // connect still running gives up.
    if (m_session)
        teardown();

    const auto started = steady_clock::now();
    const auto deadline = started + m_settings.connectTimeout;
    // Remaining budget of the whole connect, clamped at zero: with a 20000 ms timeout and 7500 ms
    // spent it gives 12500 ms, and once the deadline has passed every later wait gets 0 ms.
    const auto left = [deadline] {
        return std::max(milliseconds(0), duration_cast<milliseconds>(deadline - steady_clock::now()));
    };
    auto session = std::make_shared<Session>();
    session->owner = this;
    session->makeSink = m_settings.makeSink;
    session->levelIntervalNs = guint64(duration_cast<nanoseconds>(m_settings.levelInterval).count());
    // Published before the first co_await so teardown and the replacement checks see this attempt.
    m_session = session;
    const WeakSession weak = session;

    std::exception_ptr failure;
    try {
        gst::ensureInitialised();
        checkOfferAddress(url);

        // Output device; the playback branch is made when the model's audio arrives.
        const std::optional<AudioDevice> output = co_await m_devices.getSelectedOutputDevice();
        if (!self || m_session != session)
            throw StateError("The connection was replaced while connecting");
        {
            // Under mediaMutex because pad-added reads outputDevice and speakerMuted on a
            // streaming thread.
            std::lock_guard lock(session->mediaMutex);
            session->outputDevice = output;
            session->speakerMuted = m_devices.isOutputMuted();
        }
        LogService::i("WebRTC: Using output device: " + (output ? output->name : std::string("default")));

        // The peer connection.
        session->pipeline = gst_pipeline_new("tandrel-voice");
        gst::countUntilFinalized(session->pipeline);
        session->webrtc = makeElement("webrtcbin", "webrtc");
        gst_bin_add(GST_BIN(session->pipeline), session->webrtc);
        // Max-bundle carries audio and the data channel over one transport; latency sets
        // webrtcbin's receive jitter buffer in milliseconds.
        g_object_set(session->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency",
                     m_settings.latencyMs, nullptr);
        if (!m_settings.stunServer.empty())
            g_object_set(session->webrtc, "stun-server", m_settings.stunServer.c_str(), nullptr);
        gst::configureIce(session->webrtc, m_settings.iceLocalAddresses);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(session->pipeline));
        // Installed with the raw session pointer; nothing pops this bus, so every message is
        // handled and dropped in onBusMessage.
        gst_bus_set_sync_handler(bus, onBusMessage, session.get(), nullptr);
        gst_object_unref(bus);

        session->connectSignal(
            session->webrtc, "notify::connection-state", G_CALLBACK(+[](GstElement* webrtc, GParamSpec*, gpointer data) {
                GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
                g_object_get(webrtc, "connection-state", &state, nullptr);
                postToSession(*static_cast<WeakSession*>(data), [state](Session& s) {
                    s.owner->onConnectionState(&s, static_cast<int>(state));
                });
            }),
            session);
        session->connectSignal(
            session->webrtc, "notify::ice-gathering-state", G_CALLBACK(+[](GstElement* webrtc, GParamSpec*, gpointer data) {
                GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
                g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
                // Only COMPLETE matters: it wakes gathered for the offer step.
                if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
                    postToSession(*static_cast<WeakSession*>(data), [](Session& s) { s.gathered->wake(); });
            }),
            session);
        // The model's voice: depayload, decode, measure, set the volume, play.
        session->connectSignal(
            session->webrtc, "pad-added", G_CALLBACK((+[](GstElement*, GstPad* pad, gpointer data) {
                // webrtcbin also adds sink pads, for instance when the microphone chain links to
                // it; only src pads carry received audio.
                if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
                    return;
                auto s = static_cast<WeakSession*>(data)->lock();
                if (!s)
                    return;
                std::lock_guard lock(s->mediaMutex);
                // The sink uses the device stored at this moment, so a device chosen before the
                // audio arrives is picked up here.
                GstElement* sink = s->makeSink ? s->makeSink(s->outputDevice) : nullptr;
                if (!sink) {
                    LogService::e("WebRTC: No playback element for the output device");
                    return;
                }
                // voice_level is the name the bus handler matches to report the model's voice
                // level.
                GstElement* level = gst_element_factory_make("level", "voice_level");
                GstElement* volume = gst_element_factory_make("volume", "speaker_volume");
                GstElement* resample = gst_element_factory_make("audioresample", nullptr);
                g_object_set(level, "interval", s->levelIntervalNs, "post-messages", TRUE, nullptr);
                // Starts at 0.0 when the output was muted before the audio arrived, so the first
                // samples are already silent.
                g_object_set(volume, "volume", s->speakerMuted ? 0.0 : 1.0, nullptr);
                // The echo canceller hears what goes to the speaker, after the mute. No queue of
                // its own: the jitter buffer's thread already feeds it, and one more thread would
                // only add a hand-over per packet.
                std::vector<GstElement*> branch = {gst_element_factory_make("rtpopusdepay", nullptr),
                                                   gst_element_factory_make("opusdec", nullptr),
                                                   gst_element_factory_make("audioconvert", nullptr), level, volume};
                // setupMicrophone already added the probe to the pipeline, so it is only linked
                // here, not added again; placed after the volume, it hears exactly what is played.
                if (s->echoProbe)
                    branch.push_back(s->echoProbe);
                branch.push_back(gst_element_factory_make("audioconvert", nullptr));
                branch.push_back(resample);
                branch.push_back(sink);
                for (GstElement* e : branch)
                    if (e != s->echoProbe)
                        gst_bin_add(GST_BIN(s->pipeline), e);
                // Links in order: rtpopusdepay, opusdec, audioconvert, level, volume, the optional
                // probe, audioconvert, audioresample, sink.
                for (std::size_t i = 0; i + 1 < branch.size(); ++i)
                    if (!gst_element_link(branch[i], branch[i + 1])) {
                        LogService::e("WebRTC: Could not build the playback branch");
                        return;
                    }
                // Elements added to a running pipeline stay in NULL until synced to its PLAYING
                // state.
                for (GstElement* e : branch)
                    gst_element_sync_state_with_parent(e);
                // The received pad is linked only after the branch has been started.
                GstPad* branchPad = gst_element_get_static_pad(branch.front(), "sink");
                if (gst_pad_link(pad, branchPad) != GST_PAD_LINK_OK)
                    LogService::e("WebRTC: Could not link the received audio");
                gst_object_unref(branchPad);
                // Stored only on success; speakerFeed is the element in front of the sink, where
                // switchOutputDevice splices in a new one.
                s->speakerVolume = volume;
                s->speakerSink = sink;
                s->speakerFeed = resample;
            })),
            session);
        // A channel the service opened: "oai-events" becomes ours.
        session->connectSignal(
            session->webrtc, "on-data-channel",
            G_CALLBACK(+[](GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
                // The label is read and the channel referenced here, on the signalling thread,
                // because the channel must outlive the hop to the event loop.
                gchar* label = nullptr;
                g_object_get(channel, "label", &label, nullptr);
                const std::string name = label ? label : "";
                g_free(label);
                g_object_ref(channel);
                postToSession(*static_cast<WeakSession*>(data), [channel, name](Session& s) {
                    LogService::i("WebRTC: Received data channel: " + name);
                    // Only the configured label is adopted; adoptChannel takes its own reference,
                    // so the one taken for the hop is dropped either way.
                    if (name == kChannelLabel && s.owner)
                        s.owner->adoptChannel(s, channel);
                    g_object_unref(channel);
                });
            }),
            session);

        co_await setupMicrophone(*session);
        if (!self || m_session != session)
            throw StateError("The connection was replaced while connecting");
        // A receive-only transceiver with the Opus RTP caps keeps an audio section in the offer;
        // the transceiver reference the signal returns is ours to drop.
        if (!session->micVolume) {
            // Without a microphone the model's voice still needs an audio section to come in.
            GstCaps* caps = gst_caps_from_string(kOpusRtpCaps);
            GstWebRTCRTPTransceiver* transceiver = nullptr;
            g_signal_emit_by_name(session->webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY,
                                  caps, &transceiver);
            gst_caps_unref(caps);
            if (transceiver)
                gst_object_unref(transceiver);
        }
        // PLAYING before the offer, so webrtcbin and the capture chain are running while
        // negotiation proceeds.
        if (gst_element_set_state(session->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            throw StateError("The media pipeline did not start");

        // The data channel: ordered, reliable, negotiated in band.
        GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, TRUE, "protocol",
                                                  G_TYPE_STRING, "sctp", "negotiated", G_TYPE_BOOLEAN, FALSE, nullptr);
        GstWebRTCDataChannel* channel = nullptr;
        g_signal_emit_by_name(session->webrtc, "create-data-channel", kChannelLabel, options, &channel);
        gst_structure_free(options);
        if (!channel)
            throw StateError("The data channel could not be created");
        // adoptChannel keeps its own reference; the one the signal returned is released right
        // after.
        adoptChannel(*session, channel);
        g_object_unref(channel);

        // From here on, device and mute changes are applied to the live pipeline.
        subscribeToDevices();

        // The offer, complete with its candidates: nothing trickles afterwards.
        std::string offerText;
        steady_clock::time_point gatheringFrom;
        {
            // Each PromiseWait awaits its webrtcbin promise within the remaining budget; a null or
            // offer-less reply becomes an AppError with the promise's error text.
            gst::PromiseWait offer;
            g_signal_emit_by_name(session->webrtc, "create-offer", nullptr, offer.promise());
            const GstStructure* reply = co_await offer.reply(left());
            if (!self || m_session != session)
                throw StateError("The connection was replaced while connecting");
            if (!reply || !gst_structure_has_field(reply, "offer"))
                throw AppError("No offer was created: " + gst::promiseError(reply));
            GstWebRTCSessionDescription* description = nullptr;
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
            gst::PromiseWait local;
            // Setting the local description starts ICE gathering, so gathering time is measured
            // from just before it.
            gatheringFrom = steady_clock::now(); // candidates are gathered from here on
            g_signal_emit_by_name(session->webrtc, "set-local-description", description, local.promise());
            gst_webrtc_session_description_free(description);
            const GstStructure* localReply = co_await local.reply(left());
            if (!self || m_session != session)
                throw StateError("The connection was replaced while connecting");
            if (const std::string why = gst::promiseError(localReply); !why.empty())
                throw AppError("The offer could not be applied: " + why);
            // A gathering that does not finish in time is not fatal: the candidates found so far
            // are sent.
            if (!co_await session->gathered->wait(left()))
                LogService::w("WebRTC: ICE gathering did not finish; sending the candidates found so far");
            if (!self || m_session != session)
                throw StateError("The connection was replaced while connecting");
            GstWebRTCSessionDescription* current = nullptr;
            // Read back from webrtcbin instead of using the created offer, because only the
            // current local description holds the gathered candidates.
            g_object_get(session->webrtc, "local-description", &current, nullptr);
            if (!current)
                throw AppError("The offer has no local description");
            gchar* text = gst_sdp_message_as_text(current->sdp);
            offerText = text ? text : "";
            g_free(text);
            gst_webrtc_session_description_free(current);
        }
        const auto offered = steady_clock::now();
        const auto gathering = duration_cast<microseconds>(offered - gatheringFrom);
        // The model query item is added only to the url of the HTTP exchange.
        co_await exchangeSdp(session, withModel(url), token, offerText);
        if (!self || m_session != session)
            throw StateError("The connection was replaced while connecting");
        const auto answered = steady_clock::now();

        // Woken by success (connected and open), by a failure with its text, or by teardown; false
        // means the budget ran out.
        const bool settled = co_await session->connectionWait->wait(left());
        if (!self || m_session != session)
            throw StateError("The connection was replaced while connecting");
        // The failure is checked before the time-out, so a recorded reason takes precedence.
        if (session->failure)
            throw AppError(*session->failure);
        if (!settled)
            throw TimeoutError("No connection within " + std::to_string(m_settings.connectTimeout.count()) + " ms");

        startAudioLevelListener();
        const auto opened = steady_clock::now();
        // Five durations: the whole connect, start to offer, offer to answer, answer to open, and
        // ICE gathering alone.
        m_timings = ConnectTimings{duration_cast<microseconds>(opened - started),
                                   duration_cast<microseconds>(offered - started),
                                   duration_cast<microseconds>(answered - offered),
                                   duration_cast<microseconds>(opened - answered), gathering};
        LogService::i("WebRTC: Connection established successfully");
    } catch (...) {
        // Held and handled below, so every failure goes through one path.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The connector is gone, so there is nothing left to tear down.
    if (!self)
        throw AppError("Failed to establish WebRTC connection: the connector went away");
    const std::string why = errorText(failure);
    LogService::e("WebRTC: Failed to connect", why);
    // Nothing of a failed attempt stays: the microphone is released and the pipeline stopped.
    if (m_session == session)
        teardown();
    // Every failure surfaces as AppError with the inner reason; when a newer connect replaced this
    // one, its session is left intact.
    throw AppError("Failed to establish WebRTC connection: " + why);
}

// Takes over a data channel for the current session: the previous channel's handlers are
// disconnected and its reference dropped, then ready-state and message handlers are connected.
// Returns early for a stale session or for the channel already held, so one channel is never
// connected twice.
void WebRTCAgentConnector::adoptChannel(Session& session, GstWebRTCDataChannel* channel)
{
    if (m_session.get() != &session || session.channel == channel)
        return;
    if (session.channel) {
        // Only the handlers on the old channel go; those on webrtcbin stay.
        std::erase_if(session.handlers, [&session](const auto& h) {
            if (h.first != session.channel)
                return false;
            g_signal_handler_disconnect(h.first, h.second);
            return true;
        });
        g_object_unref(session.channel);
    }
    session.channel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel));
    // A strong copy for connectSignal, which stores only a weak one.
    const std::shared_ptr<Session> self = m_session;
    session.connectSignal(channel, "notify::ready-state", G_CALLBACK(+[](GstWebRTCDataChannel* c, GParamSpec*, gpointer data) {
        GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
        g_object_get(c, "ready-state", &state, nullptr);
        postToSession(*static_cast<WeakSession*>(data), [c, state](Session& s) {
            // Events from a channel that has since been replaced are dropped.
            if (s.channel == c)
                s.owner->onChannelState(&s, static_cast<int>(state));
        });
    }), self);
    session.connectSignal(channel, "on-message-string", G_CALLBACK(+[](GstWebRTCDataChannel* c, gchar* text, gpointer data) {
        std::string message = text ? text : "";
        postToSession(*static_cast<WeakSession*>(data), [c, message = std::move(message)](Session& s) mutable {
            if (s.channel == c)
                s.owner->onChannelMessage(&s, std::move(message));
        });
    }), self);
    // Binary messages are not delivered; each is reported as a FormatError with its size through
    // the uncaught-error path.
    session.connectSignal(channel, "on-message-data", G_CALLBACK(+[](GstWebRTCDataChannel*, GBytes* bytes, gpointer) {
        const gsize size = bytes ? g_bytes_get_size(bytes) : 0;
        postToEventLoop([size] {
            reportUncaughtError(std::make_exception_ptr(
                FormatError("WebRTC: A binary data-channel message of " + std::to_string(size) + " bytes was dropped")));
        });
    }), self);
    // The channel may already be open (one the service opened).
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    // A channel that opened before its ready-state handler was connected sends no further
    // notification, so OPEN is handled here directly.
    g_object_get(channel, "ready-state", &state, nullptr);
    if (state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN)
        onChannelState(&session, static_cast<int>(state));
}

// Builds the capture chain into the pipeline and links it to webrtcbin: source, audioconvert,
// audioresample, optional webrtcdsp, mic_volume, mic_level, audioconvert, opusenc, rtpopuspay and
// an Opus RTP capsfilter. With no selected device it adds nothing; on any error it removes what it
// added and the connection goes on without a microphone.
QCoro::Task<void> WebRTCAgentConnector::setupMicrophone(Session& session)
{
    QPointer<WebRTCAgentConnector> self = this;
    const std::optional<AudioDevice> device = co_await m_devices.getSelectedInputDevice();
    // The session may have been torn down while the device was being fetched.
    if (!self || !session.pipeline)
        co_return;
    if (!device) {
        LogService::w("WebRTC: No input device selected, using default");
        co_return;
    }
    std::vector<GstElement*> added;
    try {
        GstElement* source = m_settings.makeSource(*device);
        if (!source)
            throw AppError("No capture element for the device " + device->name);
        gst_bin_add(GST_BIN(session.pipeline), source);
        added.push_back(source);
        const auto append = [&](const char* factory, const char* name = nullptr) {
            GstElement* element = makeElement(factory, name);
            gst_bin_add(GST_BIN(session.pipeline), element);
            added.push_back(element);
            return element;
        };
        append("audioconvert");
        append("audioresample");
        // Without a processor the chain runs straight from audioresample to the volume.
        if (const VoiceProcessingElements processing = makeVoiceProcessingElements(m_settings.processing);
            processing.processor) {
            gst_bin_add(GST_BIN(session.pipeline), processing.processor);
            added.push_back(processing.processor);
            if (processing.echoProbe) {
                // Out of the capture chain; the playback branch takes it in when the voice arrives.
                gst_bin_add(GST_BIN(session.pipeline), processing.echoProbe);
                // Published under mediaMutex for pad-added, which links the probe into the
                // playback branch.
                std::lock_guard lock(session.mediaMutex);
                session.echoProbe = processing.echoProbe;
            }
        }
        GstElement* const volume = append("volume", "mic_volume");
        GstElement* const level = append("level", "mic_level");
        append("audioconvert");
        // inband-fec lets the encoder carry forward error correction in its packets.
        g_object_set(append("opusenc"), "inband-fec", TRUE, nullptr);
        append("rtpopuspay");
        g_object_set(level, "interval", session.levelIntervalNs, "post-messages", TRUE, nullptr);
        GstCaps* caps = gst_caps_from_string(kOpusRtpCaps);
        g_object_set(append("capsfilter"), "caps", caps, nullptr);
        gst_caps_unref(caps);
        // Links consecutive entries of added, which is also the order in which they were created;
        // the last one is the capsfilter.
        for (std::size_t i = 0; i + 1 < added.size(); ++i)
            if (!gst_element_link(added[i], added[i + 1]))
                throw AppError("The capture chain could not be linked");
        if (!gst_element_link(added.back(), session.webrtc))
            throw AppError("The microphone could not be added to the peer connection");
        // The current input mute is applied before micVolume is published, so the chain starts in
        // the right state.
        const bool muted = co_await m_devices.isInputMuted();
        if (!self || !session.pipeline)
            co_return;
        g_object_set(volume, "mute", muted ? TRUE : FALSE, nullptr);
        // Published only after every step succeeded; hasMicrophone and the mute subscription
        // depend on it.
        session.micVolume = volume;
        session.micSource = source;
        LogService::i("WebRTC: Audio stream setup successfully with device: " + device->name);
    } catch (...) {
        LogService::e("WebRTC: Failed to setup audio stream", errorText(std::current_exception()));
        // The echo probe is not in added, so it is removed separately below; afterwards nothing of
        // the capture chain remains in the pipeline.
        for (GstElement* element : added)
            gst_bin_remove(GST_BIN(session.pipeline), element);
        session.micVolume = nullptr;
        session.micSource = nullptr;
        std::lock_guard lock(session.mediaMutex);
        if (session.echoProbe)
            gst_bin_remove(GST_BIN(session.pipeline), session.echoProbe);
        session.echoProbe = nullptr;
    }
}

namespace {

// Puts `replacement` where `old` sits, between `before` (may be null) and `after` (may be null),
// while the pipeline runs. The old element is stopped first, so its thread is gone before it is
// unlinked.
void swapElement(GstElement* pipeline, GstElement* old, GstElement* replacement, GstElement* before, GstElement* after)
{
    gst_element_set_state(old, GST_STATE_NULL);
    if (before)
        gst_element_unlink(before, old);
    if (after)
        gst_element_unlink(old, after);
    // Removal drops the bin's reference, so the old element is released here unless something else
    // holds it.
    gst_bin_remove(GST_BIN(pipeline), old);
    gst_bin_add(GST_BIN(pipeline), replacement);
    // Either side may be null: a source has no upstream neighbour, a sink no downstream one.
    if ((before && !gst_element_link(before, replacement)) || (after && !gst_element_link(replacement, after)))
        throw AppError("The new device's element could not be linked");
    // The replacement was added to a running pipeline, so it is raised to the pipeline's current
    // state here.
    if (!gst_element_sync_state_with_parent(replacement))
        throw AppError("The new device's element did not start");
}

// The element linked to `element`'s only src (downstream) or sink (upstream) pad.
GstElement* neighbour(GstElement* element, const char* padName)
{
    // Pads by static name: src finds the downstream element, sink the upstream one; null when the
    // pad is missing or unlinked.
    GstPad* pad = gst_element_get_static_pad(element, padName);
    if (!pad)
        return nullptr;
    GstPad* peer = gst_pad_get_peer(pad);
    gst_object_unref(pad);
    if (!peer)
        return nullptr;
    GstElement* parent = gst_pad_get_parent_element(peer);
    gst_object_unref(peer);
    if (parent)
        gst_object_unref(parent); // the pipeline keeps it
    return parent;
}

// Puts `replacement` behind `feed` once no buffer is passing out of `feed`. A buffer caught in
// the old playback element as it stops would come back as "flushing" and end the playback
// queue's thread for the rest of the conversation.
void swapSinkWhenIdle(GstElement* pipeline, GstElement* feed, GstElement* replacement)
{
    struct Swap {
        GstElement* pipeline;
        GstElement* feed;
        GstElement* replacement;
    };
    // The probe's data holds references so all three outlive the wait; ref_sink takes ownership of
    // a floating replacement, and the destroy notify below releases all three whether or not the
    // swap ran.
    auto* swap = new Swap{GST_ELEMENT(gst_object_ref(pipeline)), GST_ELEMENT(gst_object_ref(feed)),
                          GST_ELEMENT(gst_object_ref_sink(replacement))};
    GstPad* pad = gst_element_get_static_pad(feed, "src");
    // An idle probe may run at once on this thread when nothing is flowing, otherwise on the
    // streaming thread once the current buffer has passed.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_IDLE,
        +[](GstPad*, GstPadProbeInfo*, gpointer data) -> GstPadProbeReturn {
            auto* swap = static_cast<Swap*>(data);
            // A pipeline headed below PAUSED is being stopped; the replacement is then only
            // released.
            if (GST_STATE_TARGET(swap->pipeline) < GST_STATE_PAUSED)
                return GST_PAD_PROBE_REMOVE; // the conversation is ending
            try {
                // The sink is looked up again at swap time from the feed, so a swap that already
                // replaced it earlier is taken into account.
                GstElement* old = neighbour(swap->feed, "src");
                if (!old)
                    throw AppError("The playback branch has no element to replace");
                swapElement(swap->pipeline, old, swap->replacement, swap->feed, nullptr);
            } catch (...) {
                LogService::e("WebRTC: Failed to update output device", errorText(std::current_exception()));
            }
            // Removing the probe after one run makes the swap happen once; errors are logged
            // rather than thrown because this runs inside GStreamer.
            return GST_PAD_PROBE_REMOVE;
        },
        swap,
        +[](gpointer data) {
            auto* swap = static_cast<Swap*>(data);
            gst_object_unref(swap->replacement);
            gst_object_unref(swap->feed);
            gst_object_unref(swap->pipeline);
            delete swap;
        });
    gst_object_unref(pad);
}

} // namespace

// Replaces the capture element in the live chain; does nothing without a session or a microphone
// chain.
void WebRTCAgentConnector::switchInputDevice(const AudioDevice& device)
{
    LogService::d("WebRTC: Updating input device to: " + device.name);
    if (!m_session || !m_session->micSource || !m_session->pipeline)
        return;
    try {
        GstElement* replacement = m_settings.makeSource(device);
        if (!replacement)
            throw AppError("No capture element for the device " + device.name);
        GstElement* old = m_session->micSource;
        // A source has only a downstream neighbour, so the swap gets no upstream element.
        GstElement* next = neighbour(old, "src");
        // Cleared during the swap: if it throws, micSource stays null and later switches are
        // skipped.
        m_session->micSource = nullptr;
        swapElement(m_session->pipeline, old, replacement, nullptr, next);
        m_session->micSource = replacement;
    } catch (...) {
        LogService::e("WebRTC: Failed to update input device", errorText(std::current_exception()));
    }
}

// Always records the device so a playback branch built later uses it; with a branch already
// running, the sink swap waits for an idle moment on speakerFeed's src pad.
void WebRTCAgentConnector::switchOutputDevice(const AudioDevice& device)
{
    LogService::d("WebRTC: Updating output device to: " + device.name);
    if (!m_session)
        return;
    // Under mediaMutex because pad-added reads outputDevice and fills the speaker fields on a
    // streaming thread.
    std::lock_guard lock(m_session->mediaMutex);
    m_session->outputDevice = device;
    if (!m_session->speakerSink || !m_session->speakerFeed || !m_session->pipeline)
        return; // the playback branch, when it comes, uses the new device
    try {
        GstElement* replacement = m_session->makeSink ? m_session->makeSink(device) : nullptr;
        if (!replacement)
            throw AppError("No playback element for the device " + device.name);
        // Set before the swap runs: it names the element that will be in place once the idle probe
        // fires.
        m_session->speakerSink = replacement;
        swapSinkWhenIdle(m_session->pipeline, m_session->speakerFeed, replacement);
    } catch (...) {
        LogService::e("WebRTC: Failed to update output device", errorText(std::current_exception()));
    }
}

void WebRTCAgentConnector::subscribeToDevices()
{
    // Each subscription is kept in a member so teardown can cancel it; a null device selection is
    // ignored.
    m_inputDeviceSubscription = m_devices.selectedInputDeviceStream().listen([this](const std::optional<AudioDevice>& device) {
        if (device)
            switchInputDevice(*device);
    });
    m_outputDeviceSubscription = m_devices.selectedOutputDeviceStream().listen([this](const std::optional<AudioDevice>& device) {
        if (device)
            switchOutputDevice(*device);
    });
    // The microphone is muted through mic_volume's mute property, the speaker below through volume
    // 0.0, so the echo probe also hears silence.
    m_inputMutedSubscription = m_devices.isInputMutedStream().listen([this](const bool& muted) {
        if (m_session && m_session->micVolume)
            g_object_set(m_session->micVolume, "mute", muted ? TRUE : FALSE, nullptr);
    });
    m_outputMutedSubscription = m_devices.isOutputMutedStream().listen([this](const bool& muted) {
        if (!m_session)
            return;
        std::lock_guard lock(m_session->mediaMutex);
        // Recorded even without a playback branch, so pad-added starts at the right volume.
        m_session->speakerMuted = muted;
        if (m_session->speakerVolume)
            g_object_set(m_session->speakerVolume, "volume", muted ? 0.0 : 1.0, nullptr);
    });
}

// Sends the offer over HTTP, rejects an answer that refuses audio, parses it and sets it as the
// remote description within sdpTimeout. On failure it records the reason in session->failure and
// wakes connectionWait if nothing settled it before, then rethrows, so connect ends with this
// reason rather than a time-out.
QCoro::Task<void> WebRTCAgentConnector::exchangeSdp(std::shared_ptr<Session> session, std::string url,
                                                    std::string token, std::string offerSdp)
{
    QPointer<WebRTCAgentConnector> self = this;
    std::exception_ptr failure;
    try {
        LogService::i("WebRTC: Sending SDP offer to OpenAI...");
        const std::string answer =
            co_await postSdpOffer(url, token, offerSdp, SdpExchangeLimits{m_settings.sdpTimeout, m_settings.maxAnswerBytes});
        if (!self || m_session != session)
            throw StateError("The connection was replaced while connecting");
        if (const std::string refusal = audioRefusal(answer); !refusal.empty())
            throw AppError("The realtime service refused the audio: " + refusal);
        GstSDPMessage* sdp = nullptr;
        // Allocated here; freed below on a parse failure, otherwise handed to the session
        // description.
        gst_sdp_message_new(&sdp);
        if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(answer.data()),
                                         static_cast<guint>(answer.size()), sdp) != GST_SDP_OK) {
            gst_sdp_message_free(sdp);
            throw FormatError("The service's answer is not an SDP description");
        }
        // The description owns sdp from here, so freeing the description frees both.
        GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
        gst::PromiseWait remote;
        g_signal_emit_by_name(session->webrtc, "set-remote-description", description, remote.promise());
        gst_webrtc_session_description_free(description);
        // Bounded by sdpTimeout, not by connect's remaining budget.
        const GstStructure* reply = co_await remote.reply(m_settings.sdpTimeout);
        if (!self || m_session != session)
            throw StateError("The connection was replaced while connecting");
        if (const std::string why = gst::promiseError(reply); !why.empty())
            throw FormatError("The answer could not be applied: " + why);
        LogService::i("WebRTC: Session established successfully");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const std::string why = errorText(failure);
        LogService::e("WebRTC: Failed to establish session with OpenAI", why);
        // Only when this attempt still owns the session and nothing settled it first; an earlier
        // success or failure keeps its result.
        if (self && m_session == session && !session->connectionWait->isWoken()) {
            session->failure = "Failed to establish session with OpenAI: " + why;
            session->connectionWait->wake();
        }
        std::rethrow_exception(failure);
    }
}

// Runs on the event loop for each peer-connection state; updates m_connected, settles
// connectionWait, and reports a drop through m_closed only if the connection had been fully open.
void WebRTCAgentConnector::onConnectionState(Session* session, int state)
{
    if (session != m_session.get())
        return;
    LogService::i("WebRTC: Connection state changed to " + connectionStateName(state));
    switch (static_cast<GstWebRTCPeerConnectionState>(state)) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
        m_connected = true;
        session->peerConnected = true;
        // Success also needs the channel open; onChannelState wakes the wait if the channel opens
        // later.
        if (session->channelOpen)
            session->connectionWait->wake();
        break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
        // Ours is reported by teardown; only a close from the far end is a drop.
        if (session->closingByUs)
            break;
        [[fallthrough]];
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: {
        // Read before the flags change: a connection lost before it was ever open only fails the
        // connect and sends no close event.
        const bool wasOpen = isOpen();
        m_connected = false;
        session->peerConnected = false;
        if (!session->connectionWait->isWoken()) {
            session->failure = "WebRTC connection failed";
            session->connectionWait->wake();
        }
        if (wasOpen)
            m_closed.add(ConnectorClosed{true, 0, "peer connection " + connectionStateName(state)});
        break;
    }
    default:
        break;
    }
}

// Mirrors onConnectionState for the data channel: OPEN completes the connect once the peer is
// connected, while CLOSING or CLOSED count as a loss unless this side is closing.
void WebRTCAgentConnector::onChannelState(Session* session, int state)
{
    if (session != m_session.get())
        return;
    LogService::i("WebRTC: Data channel state changed to " + channelStateName(state));
    if (state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
        session->channelOpen = true;
        session->everOpen = true;
        if (session->peerConnected)
            session->connectionWait->wake();
    } else if (state == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED || state == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING) {
        // CLOSED wakes disconnect's wait even when this side closed, which is why it comes before
        // the closingByUs return.
        if (state == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED)
            session->channelClosed->wake();
        if (session->closingByUs)
            return;
        const bool wasOpen = isOpen();
        session->channelOpen = false;
        if (!session->connectionWait->isWoken()) {
            session->failure = "The data channel closed while connecting";
            session->connectionWait->wake();
        }
        if (wasOpen)
            m_closed.add(ConnectorClosed{true, 0, "data channel closed by the service"});
    }
}

// Messages of a stale session are dropped; the rest go out as text frames in arrival order.
void WebRTCAgentConnector::onChannelMessage(Session* session, std::string text)
{
    if (session != m_session.get())
        return;
    m_frames.add(std::move(text));
}

// Throws StateError when not connected or when the channel's live ready-state is not OPEN; the
// send finishes before the coroutine returns.
QCoro::Task<void> WebRTCAgentConnector::sendMessage(std::string text)
{
    if (!m_session || !m_session->channel || !m_connected)
        throw StateError("WebRTC: Not connected or data channel not available");
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(m_session->channel, "ready-state", &state, nullptr);
    if (state != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN)
        throw StateError("WebRTC: Data channel is not open");
    GError* error = nullptr;
    if (!gst_webrtc_data_channel_send_string_full(m_session->channel, text.c_str(), &error)) {
        const std::string why = error && error->message ? error->message : "unknown reason";
        g_clear_error(&error);
        LogService::e("WebRTC: Failed to send message", why);
        throw AppError("Failed to send WebRTC message: " + why);
    }
    co_return;
}

// Closes the channel and waits up to channelCloseTimeout for CLOSED, then tears down; without an
// open channel it tears down at once.
QCoro::Task<void> WebRTCAgentConnector::disconnect()
{
    QPointer<WebRTCAgentConnector> self = this;
    const std::shared_ptr<Session> session = m_session;
    // Close the channel and let the close reach the service before the transport goes: the
    // service then ends its side at once instead of waiting for the connection to time out.
    if (session && session->channel && session->channelOpen) {
        session->closingByUs = true;
        gst_webrtc_data_channel_close(session->channel);
        co_await session->channelClosed->wait(m_settings.channelCloseTimeout);
        if (!self)
            co_return;
    }
    // A connect started during the wait owns a new session, which is left alone.
    if (m_session == session)
        teardown();
}

void WebRTCAgentConnector::teardown()
{
    LogService::i("WebRTC: Disconnecting");
    // m_session is cleared first, so every posted callback and handler that compares its session
    // with m_session does nothing from here on.
    const std::shared_ptr<Session> session = std::exchange(m_session, nullptr);
    // Computed before anything changes: only a session that was fully open yields a
    // ConnectorClosed.
    const bool wasOpen = session && session->channelOpen && m_connected;
    // Each step on its own: one that fails must not leave the microphone or the pipeline running.
    const auto step = [](const char* what, const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            LogService::e(std::string("WebRTC: Error during disconnect (") + what + ")",
                          errorText(std::current_exception()));
        }
    };
    step("level poll", [this] { m_levelTimer.stop(); });
    step("device subscriptions", [this] {
        m_inputDeviceSubscription.cancel();
        m_outputDeviceSubscription.cancel();
        m_inputMutedSubscription.cancel();
        m_outputMutedSubscription.cancel();
    });
    if (session) {
        // A connect still waiting ends now instead of at its time-out.
        if (!session->connectionWait->isWoken()) {
            session->failure = "The connection was closed while connecting";
            session->connectionWait->wake();
        }
        // Releases any offer or disconnect wait still suspended on this session.
        session->gathered->wake();
        session->channelClosed->wake();
        session->closingByUs = true;
        // Handlers go before the pipeline stops, so the state changes of the stop post nothing
        // further.
        step("signal handlers", [&session] {
            for (const auto& [instance, id] : session->handlers)
                if (g_signal_handler_is_connected(instance, id))
                    g_signal_handler_disconnect(instance, id);
            session->handlers.clear();
        });
        step("microphone", [&session] {
            // The microphone is muted before the pipeline is stopped.
            if (session->micVolume)
                g_object_set(session->micVolume, "mute", TRUE, nullptr);
            session->micVolume = nullptr;
        });
        step("data channel", [&session] {
            if (session->channel) {
                gst_webrtc_data_channel_close(session->channel);
                g_object_unref(session->channel);
                session->channel = nullptr;
            }
        });
        step("peer connection", [&session] {
            if (!session->pipeline)
                return;
            // Stopped before the bus handler is removed and the pipeline released, so no streaming
            // thread is still running the handler with its raw session pointer.
            gst_element_set_state(session->pipeline, GST_STATE_NULL);
            GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(session->pipeline));
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            {
                // Under mediaMutex, like every other access to these fields.
                std::lock_guard lock(session->mediaMutex);
                session->speakerVolume = nullptr;
                session->speakerSink = nullptr;
                session->speakerFeed = nullptr;
                session->echoProbe = nullptr;
            }
            session->micSource = nullptr;
            // Our reference goes, and with it the pipeline's elements, webrtcbin included; webrtc
            // is therefore only cleared.
            gst_object_unref(session->pipeline);
            session->pipeline = nullptr;
            session->webrtc = nullptr;
        });
        session->owner = nullptr;
    }
    m_connected = false;
    if (wasOpen)
        m_closed.add(ConnectorClosed{false, 0, ""});
    LogService::i("WebRTC: Disconnected successfully");
}

void WebRTCAgentConnector::startAudioLevelListener()
{
    // One timer per connector: a new connection restarts it instead of adding another.
    m_levelTimer.start();
}

// Timer slot: reports the last measured levels, with 0.0 for the microphone when no capture chain
// exists; nothing is reported while not connected.
void WebRTCAgentConnector::pollLevels()
{
    if (!m_session || !m_connected)
        return;
    const double input = m_session->inputLevel.load();
    const double output = m_session->micVolume ? m_session->outputLevel.load() : 0.0;
    onAudioLevelDataAvailable(input, output);
}

// Input is the model's voice level and output the microphone's, as pollLevels passes them.
void WebRTCAgentConnector::onAudioLevelDataAvailable(double inputLevel, double outputLevel)
{
    m_levels.updateInputLevel(inputLevel);
    m_levels.updateOutputLevel(outputLevel);
}

} // namespace tandrel::realtime

