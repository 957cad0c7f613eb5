/*
 * Stands in for a realtime voice service over HTTP. Each request is recorded, and each POST's SDP
 * offer is checked with checkOffer and answered by a GStreamer webrtcbin pipeline that sends a
 * sine tone as Opus and measures the level and spectrum of the audio it receives. The caller's
 * behaviour picks either a forced failure or a real answer, and each real answer ends all earlier
 * sessions, so only the newest is live. Text on the data channel is recorded and played through
 * the scripted steps, whose Turn writes replies back on the same channel. GStreamer callbacks run
 * on streaming threads and hold only weak references to a session; work touching the Impl is
 * posted to the event loop, and the shared alive flag lets posted work and suspended coroutines
 * notice that the Impl is gone.
 */
#include "VoicePeer.h"

#include "OfferCheck.h"

#include "peers/ClientSecrets.h"
#include "peers/PeerHttpServer.h"
#include "peers/RequestHead.h"

#include "core/async/Detached.h"
#include "core/async/Wakeup.h"
#include "core/streams/EventLoop.h"
#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/OpusSdp.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace tandrel::voicepeer {

namespace gst = realtime::gst;
using namespace std::chrono_literals;

namespace {

// The spectrum element's bands span 0 to 24 kHz, half the sample rate; receivedBandDb divides by
// the same count to find a band.
constexpr int kSpectrumBands = 240; // 100 Hz each at 48 kHz
// Used as the spectrum threshold and reported for any band that has not been measured.
constexpr double kSilenceDb = -100.0;

// G_CALLBACK is a macro: a lambda with braces and commas inside would split into arguments.
template <class Function>
GCallback asCallback(Function* function)
{
    // Call sites pass captureless lambdas turned into function pointers with unary plus, and each
    // lambda's parameters must match the signal it is connected to.
    return reinterpret_cast<GCallback>(function);
}

// Each offer on a connection of its own, as the service's answers end theirs.
void reply(const peers::PeerResponder& responder, int status, const char* reason, const std::string& contentType,
           const std::string& body)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    head += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    // Marked before answering, so the connection is closed once this answer goes out.
    responder.closeAfterAnswer();
    responder.answer(QByteArray::fromStdString(head), QByteArray::fromStdString(body));
}

} // namespace

std::optional<std::string> RecordedOffer::header(const std::string& name) const
{
    return peers::headerValue(headers, name);
}

// One answered offer: a pipeline with webrtcbin, the tone out, a level meter on what comes in.
struct PeerSession {
    // Cleared by end(). Posted work and callbacks check it to skip a session that has already been
    // ended.
    VoicePeer::Impl* owner = nullptr;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    GstElement* tone = nullptr;
    GstWebRTCDataChannel* channel = nullptr;
    // Each connected handler with its instance, so that end() can disconnect them all.
    std::vector<std::pair<gpointer, gulong>> handlers;
    // Woken when ICE gathering completes, or by end(), so the answer coroutine stops waiting.
    std::unique_ptr<Wakeup> gathered = std::make_unique<Wakeup>();
    // Written by the bus sync handler on a streaming thread and read by receivedLevel on another
    // thread.
    std::atomic<double> level{0.0};
    // Guards spectrum between the bus handler and receivedBandDb.
    mutable std::mutex spectrumMutex;
    std::vector<float> spectrum; // dB per band of what arrives
    std::string sessionId;
    // Set once posted work takes the channel on the event loop, and cleared on close. sendOn and
    // closeChannelOf do nothing while it is false.
    bool open = false;

    // From a "spectrum" message on a streaming thread.
    void keepSpectrum(const GstStructure* message)
    {
        // Each band's magnitude is copied out as a dB float. A message without a magnitude list
        // leaves the previous spectrum untouched.
        const GValue* magnitudes = gst_structure_get_value(message, "magnitude");
        if (!magnitudes || !GST_VALUE_HOLDS_LIST(magnitudes))
            return;
        std::vector<float> bands(gst_value_list_get_size(magnitudes));
        for (guint i = 0; i < bands.size(); ++i)
            bands[i] = g_value_get_float(gst_value_list_get_value(magnitudes, i));
        // Only the move is locked, so readers never wait while the values are copied.
        std::lock_guard lock(spectrumMutex);
        spectrum = std::move(bands);
    }
};

using WeakPeerSession = std::weak_ptr<PeerSession>;

class VoicePeer::Impl {
public:
    // One client event played through a script step. It lives on play()'s stack and holds
    // references to the session and the event only for that call.
    class Turn : public fakerealtime::PeerTurn {
    public:
        Turn(Impl& impl, PeerSession& session, const Json& event) : impl_(impl), session_(session), event_(event) {}
        const Json& event() const override { return event_; }
        void send(Json serverEvent) override
        {
            if (dropped_)
                return;
            // An event without event_id gets a fresh one from newId, e.g. "event_3" when nextId
            // was 2, set before the other keys are copied in.
            if (!serverEvent.contains("event_id")) {
                Json ordered{{"event_id", newId("event_")}};
                for (auto& [key, value] : serverEvent.items())
                    ordered[key] = value;
                serverEvent = std::move(ordered);
            }
            impl_.sendOn(session_, serverEvent.dump());
        }
        void drop() override
        {
            // Once dropped, later sends from this turn are ignored.
            dropped_ = true;
            impl_.closeChannelOf(session_);
        }
        ScriptedResponse nextResponse() override { return takeNextResponse(impl_.responses); }
        std::string sessionId() const override { return session_.sessionId; }
        // One counter serves all turns and sessions, so each id is unique for this peer's
        // lifetime.
        std::string newId(const std::string& prefix) override { return prefix + std::to_string(++impl_.nextId); }

    private:
        Impl& impl_;
        PeerSession& session_;
        const Json& event_;
        bool dropped_ = false;
    };

    explicit Impl(std::uint16_t port)
        : server("the voice peer", port, peers::bodyBound::realtime,
                 [this](const peers::PeerRequest& request, const peers::PeerResponder& responder) {
                     receive(request, responder);
                 })
    {
        // Makes sure GStreamer is initialised before any pipeline is built.
        gst::ensureInitialised();
        // The text agents' WebSocket sessions on this origin go to the text peer, handshake unread.
        server.onUpgrade([this](QTcpSocket* socket) { textPeer.takeConnection(socket); });
    }

    // alive goes false first, so coroutines resumed and work posted afterwards return without
    // touching this object. Held responders are dropped, so their connections end without an
    // answer.
    ~Impl()
    {
        *alive = false;
        endAll();
        for (const peers::PeerResponder& responder : held)
            responder.drop();
    }

    void receive(const peers::PeerRequest& request, const peers::PeerResponder& responder)
    {
        // Every request is recorded whatever its method; only a POST body is checked as an offer.
        RecordedOffer offer;
        offer.method = request.method;
        offer.target = request.target;
        offer.headers = request.headers;
        offer.body = request.body;
        if (offer.method == "POST") {
            const OfferVerdict verdict = checkOffer(offer.body);
            offer.fault = verdict.fault;
            offer.audioRefusal = verdict.audioRefusal;
            offer.prefersDtx = verdict.prefersDtx;
        }
        offers.push_back(offer);
        // answer reads the copy stored in offers.
        answer(responder, offers.back());
    }

    // Refusals come in this order: method, then bearer key, then the behaviour's forced mode, and
    // only then the offer's own fault.
    void answer(const peers::PeerResponder& responder, const RecordedOffer& offer)
    {
        if (offer.method != "POST")
            return reply(responder, 405, "Method Not Allowed", "text/plain", "offers only");
        if (!peers::ClientSecrets::shared().acceptsBearer(offer.header("Authorization")))
            return reply(responder, 401, "Unauthorized", "application/json",
                         Json{{"error", {{"message", "Incorrect API key provided."}, {"type", "invalid_request_error"},
                                         {"param", nullptr}, {"code", "invalid_api_key"}}}}.dump());
        switch (behaviour.mode) {
        case AnswerMode::status400:
            return reply(responder, 400, "Bad Request", "application/json", R"({"error":"bad offer"})");
        case AnswerMode::status500:
            return reply(responder, 500, "Internal Server Error", "text/plain", "internal error");
        case AnswerMode::garbage:
            return reply(responder, behaviour.answerStatus, "Created", "application/sdp", "this is not a session description");
        case AnswerMode::oversized:
            return reply(responder, behaviour.answerStatus, "Created", "application/sdp",
                         "v=0\r\n" + std::string(1024 * 1024, 'a'));
        case AnswerMode::never:
            held.push_back(responder); // keeps the connection open and says nothing
            return;
        case AnswerMode::answer:
            break;
        }
        // What a libwebrtc answerer cannot apply fails as its SetRemoteDescription would.
        if (!offer.fault.empty())
            return reply(responder, 400, "Bad Request", "application/json",
                         Json{{"error", {{"type", "invalid_request_error"}, {"message", offer.fault}}}}.dump());
        // The audio is refused when the behaviour asks for it or the offer's audio section lacks
        // opus/48000/2. The coroutine sends the answer later.
        runDetached(answerWithWebrtc(responder, offer.body, behaviour.refuseAudio || !offer.audioRefusal.empty(),
                                     offer.prefersDtx));
    }

    // The steps run in order: remote description, create answer, local description, then the wait
    // for ICE gathering. Each wait is limited to 5 s, and after each the alive flag is checked
    // because the Impl may be gone.
    QCoro::Task<void> answerWithWebrtc(peers::PeerResponder responder, std::string offerText, bool refuseAudio, bool dtx)
    {
        // The flag is copied into the coroutine frame, so it outlives the Impl across each
        // co_await.
        const std::shared_ptr<bool> living = alive;
        std::string failure;
        std::string answerText;
        // Ending earlier sessions first leaves sessions with exactly one entry after the push
        // below.
        endAll(); // one conversation at a time
        auto session = std::make_shared<PeerSession>();
        session->owner = this;
        session->sessionId = "sess_voice_" + std::to_string(++sessionCount);
        sessions.push_back(session);
        try {
            build(session, dtx);
            GstSDPMessage* sdp = nullptr;
            gst_sdp_message_new(&sdp);
            if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(offerText.data()),
                                             static_cast<guint>(offerText.size()), sdp) != GST_SDP_OK) {
                gst_sdp_message_free(sdp);
                throw std::runtime_error("the offer is not SDP");
            }
            GstWebRTCSessionDescription* offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
            {
                gst::PromiseWait remote;
                g_signal_emit_by_name(session->webrtc, "set-remote-description", offer, remote.promise());
                gst_webrtc_session_description_free(offer);
                const GstStructure* r = co_await remote.reply(5s);
                if (!*living)
                    co_return;
                // A non-empty promise error means webrtcbin refused the offer; it becomes the 500
                // body.
                if (!gst::promiseError(r).empty())
                    throw std::runtime_error("offer rejected: " + gst::promiseError(r));
            }
            gst::PromiseWait created;
            g_signal_emit_by_name(session->webrtc, "create-answer", nullptr, created.promise());
            const GstStructure* r = co_await created.reply(5s);
            if (!*living)
                co_return;
            if (!r || !gst_structure_has_field(r, "answer"))
                throw std::runtime_error("no answer: " + gst::promiseError(r));
            GstWebRTCSessionDescription* answerDescription = nullptr;
            gst_structure_get(r, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answerDescription, nullptr);
            gst::PromiseWait local;
            g_signal_emit_by_name(session->webrtc, "set-local-description", answerDescription, local.promise());
            gst_webrtc_session_description_free(answerDescription);
            co_await local.reply(5s);
            if (!*living)
                co_return;
            // Waits until gathering completes, or at most 5 s. end() also wakes this wait and
            // clears webrtc, which the check below catches.
            co_await session->gathered->wait(5s);
            if (!*living || !session->webrtc)
                co_return;
            GstWebRTCSessionDescription* current = nullptr;
            // Read after gathering, so the text includes the gathered candidates.
            g_object_get(session->webrtc, "local-description", &current, nullptr);
            if (!current)
                throw std::runtime_error("no local description");
            gchar* text = gst_sdp_message_as_text(current->sdp);
            answerText = text ? text : "";
            g_free(text);
            gst_webrtc_session_description_free(current);
            if (refuseAudio)
                answerText = withAudioRefused(answerText);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // A responder whose socket is gone gets nothing.
        if (!*living || !responder.socket())
            co_return;
        if (!failure.empty())
            reply(responder, 500, "Internal Server Error", "text/plain", failure);
        else
            reply(responder, behaviour.answerStatus, behaviour.answerStatus == 200 ? "OK" : "Created", "application/sdp",
                  answerText);
    }

    // Each handler gets its own heap WeakPeerSession, deleted by the destroy notify when the
    // handler is disconnected, so a callback never keeps a session alive.
    void connectSignal(PeerSession& s, gpointer instance, const char* signal, GCallback callback,
                       const std::shared_ptr<PeerSession>& self)
    {
        const gulong id = g_signal_connect_data(
            instance, signal, callback, new WeakPeerSession(self),
            [](gpointer data, GClosure*) { delete static_cast<WeakPeerSession*>(data); }, GConnectFlags(0));
        s.handlers.emplace_back(instance, id);
    }

    // Runs on the streaming thread. The work runs later on the event loop, and only if the session
    // still exists and has not been ended.
    static void post(gpointer data, std::function<void(PeerSession&)> work)
    {
        WeakPeerSession weak = *static_cast<WeakPeerSession*>(data);
        postToEventLoop([weak, work = std::move(work)] {
            if (auto s = weak.lock(); s && s->owner)
                work(*s);
        });
    }

    // Builds the sending chain from tone to webrtcbin, and adds a receiving branch for each
    // incoming pad. The pipeline goes to PLAYING last, after every handler is connected.
    void build(const std::shared_ptr<PeerSession>& session, bool dtx)
    {
        session->pipeline = gst_pipeline_new("voicepeer");
        session->webrtc = gst_element_factory_make("webrtcbin", "webrtc");
        if (!session->webrtc)
            throw std::runtime_error("webrtcbin is not available");
        gst_bin_add(GST_BIN(session->pipeline), session->webrtc);
        // With max-bundle, all media share one transport.
        g_object_set(session->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 40u, nullptr);
        gst::configureIce(session->webrtc, {"127.0.0.1"});

        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(session->pipeline));
        // The sync handler runs on the posting thread. level and spectrum are stored directly and
        // every message is dropped, so nothing queues on the bus. The raw session pointer stays
        // valid because end() removes this handler before releasing the pipeline.
        gst_bus_set_sync_handler(bus, [](GstBus*, GstMessage* message, gpointer data) {
            auto* s = static_cast<PeerSession*>(data);
            const GstStructure* st = gst_message_get_structure(message);
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && st && gst_structure_has_name(st, "level"))
                s->level = gst::loudestLinearRms(st);
            else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && st && gst_structure_has_name(st, "spectrum"))
                s->keepSpectrum(st);
            gst_message_unref(message); // a dropped message is the handler's to release
            return GST_BUS_DROP;
        }, session.get(), nullptr);
        gst_object_unref(bus);

        // The tone, always sent; silent when the behaviour asks for no tone.
        GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
        // The volume comes from the behaviour, or 0.0 when no tone is wanted, so the stream still
        // flows in silence.
        g_object_set(source, "is-live", TRUE, "wave", 0 /* sine */, "freq", 440.0, "volume",
                     behaviour.tone ? behaviour.toneVolume : 0.0, nullptr);
        session->tone = source;
        GstElement* chain[] = {source,
                               gst_element_factory_make("audioconvert", nullptr),
                               gst_element_factory_make("audioresample", nullptr),
                               gst_element_factory_make("opusenc", nullptr),
                               gst_element_factory_make("rtpopuspay", nullptr),
                               gst_element_factory_make("capsfilter", nullptr)};
        // Asked for DTX, silence goes as a packet now and then, as from a libwebrtc sender.
        g_object_set(chain[3], "dtx", dtx ? TRUE : FALSE, nullptr);
        // The payloader is set for DTX as well as the encoder.
        g_object_set(chain[4], "dtx", dtx ? TRUE : FALSE, nullptr);
        // Constrains the payloader's output to the shared Opus RTP caps.
        GstCaps* caps = gst_caps_from_string(realtime::kOpusRtpCaps);
        g_object_set(chain[5], "caps", caps, nullptr);
        gst_caps_unref(caps);
        for (GstElement* e : chain)
            gst_bin_add(GST_BIN(session->pipeline), e);
        for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
            gst_element_link(chain[i], chain[i + 1]);
        // Linking to webrtcbin asks it for a sink pad.
        gst_element_link(chain[5], session->webrtc);

        connectSignal(*session, session->webrtc, "notify::ice-gathering-state",
                      asCallback(+[](GstElement* webrtc, GParamSpec*, gpointer data) {
                          GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
                          g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
                          // Only the complete state wakes the answer coroutine, and it does so
                          // from the event loop.
                          if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
                              post(data, [](PeerSession& s) { s.gathered->wake(); });
                      }),
                      session);
        connectSignal(*session, session->webrtc, "pad-added", asCallback(+[](GstElement*, GstPad* pad, gpointer data) {
            // Only source pads carry incoming media. The branch decodes Opus, resamples to 48 kHz,
            // measures the level every 20 ms and the spectrum every 50 ms, and ends in a fakesink
            // that does not sync to the clock.
            if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
                return;
            auto s = static_cast<WeakPeerSession*>(data)->lock();
            // A session that was ended while the pad came up gets no branch.
            if (!s || !s->pipeline)
                return;
            GstElement* branch[] = {gst_element_factory_make("queue", nullptr),
                                    gst_element_factory_make("rtpopusdepay", nullptr),
                                    gst_element_factory_make("opusdec", nullptr),
                                    gst_element_factory_make("audioconvert", nullptr),
                                    gst_element_factory_make("audioresample", nullptr),
                                    gst_element_factory_make("capsfilter", nullptr),
                                    gst_element_factory_make("level", "peer_level"),
                                    gst_element_factory_make("spectrum", nullptr),
                                    gst_element_factory_make("fakesink", nullptr)};
            GstCaps* rate = gst_caps_from_string("audio/x-raw,rate=48000");
            g_object_set(branch[5], "caps", rate, nullptr);
            gst_caps_unref(rate);
            g_object_set(branch[6], "interval", guint64(20'000'000), "post-messages", TRUE, nullptr);
            g_object_set(branch[7], "bands", guint(kSpectrumBands), "threshold", gint(kSilenceDb), "interval",
                         guint64(50'000'000), "post-messages", TRUE, "message-magnitude", TRUE, nullptr);
            g_object_set(branch[8], "sync", FALSE, nullptr);
            for (GstElement* e : branch)
                gst_bin_add(GST_BIN(s->pipeline), e);
            for (std::size_t i = 0; i + 1 < std::size(branch); ++i)
                gst_element_link(branch[i], branch[i + 1]);
            // Elements added to a running pipeline must follow its state before the pad is linked.
            for (GstElement* e : branch)
                gst_element_sync_state_with_parent(e);
            GstPad* sink = gst_element_get_static_pad(branch[0], "sink");
            gst_pad_link(pad, sink);
            gst_object_unref(sink);
        }), session);
        connectSignal(*session, session->webrtc, "on-data-channel",
                      asCallback(+[](GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
                          auto s = static_cast<WeakPeerSession*>(data)->lock();
                          if (!s || !s->owner)
                              return;
                          // Receivers go on at once: the client may speak before the event loop
                          // gets to this channel.
                          s->owner->attachChannel(s, channel);
                      }),
                      session);
        // A failed start throws, so the coroutine answers 500.
        if (gst_element_set_state(session->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            throw std::runtime_error("the peer's pipeline did not start");
    }

    void attachChannel(const std::shared_ptr<PeerSession>& session, GstWebRTCDataChannel* channel)
    {
        // This reference is kept until the posted work stores the channel in the session or finds
        // the session gone.
        g_object_ref(channel);
        connectSignal(*session, channel, "on-message-string",
                      asCallback(+[](GstWebRTCDataChannel*, gchar* text, gpointer data) {
                          std::string message = text ? text : "";
                          // The text is copied before the callback returns, then handled on the
                          // event loop.
                          post(data, [message](PeerSession& s) { s.owner->onText(s, message); });
                      }),
                      session);
        connectSignal(*session, channel, "on-close", asCallback(+[](GstWebRTCDataChannel*, gpointer data) {
                          // Both on-close and a closed ready-state call endLater. The session is
                          // ended at most once, because endLater removes it from sessions first.
                          post(data, [](PeerSession& s) { s.owner->endLater(s); });
                      }),
                      session);
        connectSignal(*session, channel, "notify::ready-state",
                      asCallback(+[](GstWebRTCDataChannel* c, GParamSpec*, gpointer data) {
                          GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
                          g_object_get(c, "ready-state", &state, nullptr);
                          if (state == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED)
                              post(data, [](PeerSession& s) { s.owner->endLater(s); });
                      }),
                      session);
        const WeakPeerSession weak = session;
        postToEventLoop([weak, channel] {
            auto s = weak.lock();
            if (!s || !s->owner) {
                g_object_unref(channel);
                return;
            }
            // A previous channel is released when a new one replaces it.
            if (s->channel)
                g_object_unref(s->channel);
            s->channel = channel;
            s->open = true;
            // greet plays the step whose clientEvent is empty, with an empty event object.
            if (s->owner->behaviour.greet)
                s->owner->play(*s, "", Json::object());
        });
    }

    void onText(PeerSession& session, const std::string& text)
    {
        RecordedEvent recorded;
        // Events carry sessionCount, the number of the newest session.
        recorded.connection = static_cast<int>(sessionCount);
        recorded.text = text;
        // Text that is not a JSON object with a string type is still recorded, with an empty type,
        // and plays nothing.
        Json event = Json::parse(text, nullptr, false);
        if (event.is_object() && event.contains("type") && event["type"].is_string())
            recorded.type = event["type"].get<std::string>();
        events.push_back(recorded);
        if (listener)
            listener(recorded);
        if (!recorded.type.empty())
            play(session, recorded.type, event);
    }

    void play(PeerSession& session, const std::string& clientEvent, const Json& event)
    {
        // Only the first step whose clientEvent matches plays.
        for (const auto& step : fakerealtime::scriptSteps())
            if (step.clientEvent == clientEvent) {
                Turn turn(*this, session, event);
                step.play(turn);
                return;
            }
    }

    void sendOn(PeerSession& session, const std::string& text)
    {
        // Sends nothing before the channel opens or after it closes.
        if (session.channel && session.open)
            gst_webrtc_data_channel_send_string_full(session.channel, text.c_str(), nullptr);
    }

    void closeChannelOf(PeerSession& session)
    {
        if (session.channel && session.open) {
            // open is cleared first, so a second close does nothing.
            session.open = false;
            gst_webrtc_data_channel_close(session.channel);
        }
    }

    // A channel closed from a streaming thread's note: end the session on the loop, later.
    void endLater(PeerSession& session)
    {
        // The session is looked up by address and removed before end(). If endAll already removed
        // it, the posted work finds nothing to do.
        session.open = false;
        PeerSession* target = &session;
        postToEventLoop([this, target, living = alive] {
            if (!*living)
                return;
            auto found = std::find_if(sessions.begin(), sessions.end(), [target](const auto& s) { return s.get() == target; });
            if (found != sessions.end()) {
                auto s = *found;
                sessions.erase(found);
                end(*s);
            }
        });
    }

    void end(PeerSession& s)
    {
        // Disconnecting also destroys each handler's WeakPeerSession.
        for (const auto& [instance, id] : s.handlers)
            if (g_signal_handler_is_connected(instance, id))
                g_signal_handler_disconnect(instance, id);
        s.handlers.clear();
        // A null owner makes pending posted work and callbacks skip this session.
        s.owner = nullptr;
        s.open = false;
        // Wakes a coroutine that is still waiting for gathering.
        s.gathered->wake();
        if (s.channel) {
            g_object_unref(s.channel);
            s.channel = nullptr;
        }
        if (s.pipeline) {
            // The pipeline is stopped before its sync handler is removed and its reference
            // dropped, so no streaming thread uses the raw PeerSession pointer afterwards.
            gst_element_set_state(s.pipeline, GST_STATE_NULL);
            GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(s.pipeline));
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(s.pipeline);
            s.pipeline = nullptr;
            s.webrtc = nullptr;
            s.tone = nullptr;
        }
    }

    void endAll()
    {
        // sessions is emptied before any end() runs, so a later endLater finds nothing to end
        // twice.
        auto ending = std::move(sessions);
        sessions.clear();
        for (auto& s : ending)
            end(*s);
    }

    // The newest session, which is the only live one after each answer.
    PeerSession* current() const { return sessions.empty() ? nullptr : sessions.back().get(); }

    fakerealtime::FakeRealtime textPeer;
    VoicePeerBehaviour behaviour;
    std::deque<ScriptedResponse> responses;
    std::vector<RecordedOffer> offers;
    std::vector<RecordedEvent> events;
    std::vector<std::shared_ptr<PeerSession>> sessions;
    std::vector<peers::PeerResponder> held;
    std::function<void(const RecordedEvent&)> listener;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int nextId = 0;
    unsigned sessionCount = 0;
    // Last: it goes first, before what its requests are answered from.
    peers::PeerHttpServer server;
};

VoicePeer::VoicePeer(std::uint16_t port) : impl_(std::make_unique<Impl>(port)) {}
VoicePeer::~VoicePeer() = default;

std::uint16_t VoicePeer::port() const { return impl_->server.port(); }
std::string VoicePeer::url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/v1/realtime"; }
void VoicePeer::setBehaviour(VoicePeerBehaviour behaviour)
{
    impl_->behaviour = std::move(behaviour);
}
void VoicePeer::scriptResponses(std::vector<ScriptedResponse> responses)
{
    impl_->responses.assign(std::make_move_iterator(responses.begin()), std::make_move_iterator(responses.end()));
}
const std::vector<RecordedOffer>& VoicePeer::offers() const { return impl_->offers; }
const std::vector<RecordedEvent>& VoicePeer::events() const { return impl_->events; }
std::vector<std::string> VoicePeer::eventTypes() const
{
    std::vector<std::string> types;
    for (const auto& e : impl_->events)
        types.push_back(e.type);
    return types;
}
bool VoicePeer::channelOpen() const
{
    const PeerSession* s = impl_->current();
    return s && s->open;
}
double VoicePeer::receivedBandDb(double hz) const
{
    const PeerSession* s = impl_->current();
    if (!s)
        return kSilenceDb;
    std::lock_guard lock(s->spectrumMutex);
    // The band index comes from the frequency. At 100 Hz per band, 440 Hz gives band 4; a
    // frequency past the last band gives kSilenceDb.
    const auto band = static_cast<std::size_t>(hz / (48000.0 / 2 / kSpectrumBands));
    return band < s->spectrum.size() ? s->spectrum[band] : kSilenceDb;
}
double VoicePeer::receivedLevel() const
{
    const PeerSession* s = impl_->current();
    return s ? s->level.load() : 0.0;
}
void VoicePeer::resetReceivedLevel()
{
    if (PeerSession* s = impl_->current())
        s->level = 0.0;
}
void VoicePeer::setToneVolume(double volume)
{
    impl_->behaviour.toneVolume = volume;
    // The volume is kept for later sessions, and applied at once to the tone of a live session.
    if (PeerSession* s = impl_->current(); s && s->tone)
        g_object_set(s->tone, "volume", volume, nullptr);
}
int VoicePeer::liveSessions() const { return static_cast<int>(impl_->sessions.size()); }
void VoicePeer::sendEvent(const Json& serverEvent)
{
    if (PeerSession* s = impl_->current())
        impl_->sendOn(*s, serverEvent.dump());
}
void VoicePeer::closeChannel()
{
    if (PeerSession* s = impl_->current())
        impl_->closeChannelOf(*s);
}
void VoicePeer::endSessions() { impl_->endAll(); }
void VoicePeer::onEvent(std::function<void(const RecordedEvent&)> listener) { impl_->listener = std::move(listener); }
fakerealtime::FakeRealtime& VoicePeer::textSessions() { return impl_->textPeer; }

} // namespace tandrel::voicepeer

