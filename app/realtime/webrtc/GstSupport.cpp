#include "realtime/webrtc/GstSupport.h"

#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"
#include "core/streams/EventLoop.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>
#include <openssl/crypto.h>

#include <cmath>
#include <mutex>

namespace tandrel::realtime::gst {

namespace {
std::atomic<int> g_livePipelines{0};
} // namespace

void ensureInitialised()
{
    static std::once_flag once;
    static bool ok = false;
    static std::string why;
    std::call_once(once, [] {
        // Media threads that used DTLS may still be winding down when the process exits, and
        // OpenSSL's exit-time cleanup would free their state under them. This has to be
        // OpenSSL's first initialisation to count, so it comes before GStreamer loads any
        // element; the process is ending anyway when the cleanup would have run.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        GError* error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error);
        if (!ok) {
            why = error ? error->message : "unknown reason";
            g_clear_error(&error);
        }
    });
    if (!ok)
        throw StateError("GStreamer could not be initialised: " + why);
}

int livePipelines() { return g_livePipelines.load(); }

void countUntilFinalized(GstElement* pipeline)
{
    ++g_livePipelines;
    // Counted down when GStreamer really frees it, not when we drop our reference: a reference
    // kept anywhere shows as a pipeline that lives on.
    g_object_weak_ref(G_OBJECT(pipeline), [](gpointer, GObject*) { --g_livePipelines; }, nullptr);
}

void configureIce(GstElement* webrtcbin, const std::vector<std::string>& localAddresses)
{
    GObject* ice = nullptr;
    g_object_get(webrtcbin, "ice-agent", &ice, nullptr);
    if (!ice)
        throw StateError("webrtcbin has no ICE agent");
    NiceAgent* agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (!agent)
        throw StateError("webrtcbin's ICE agent does not expose libnice");
    g_object_set(agent, "upnp", FALSE, "ice-tcp", FALSE, nullptr);
    for (const std::string& text : localAddresses) {
        NiceAddress address;
        nice_address_init(&address);
        if (!nice_address_set_from_string(&address, text.c_str())) {
            g_object_unref(agent);
            throw ArgumentError("Not an IP address: " + text);
        }
        nice_agent_add_local_address(agent, &address);
    }
    g_object_unref(agent);
}

struct PromiseWait::Shared {
    std::unique_ptr<Wakeup> wakeup = std::make_unique<Wakeup>();
};

PromiseWait::PromiseWait() : m_shared(std::make_shared<Shared>())
{
    auto* weak = new std::weak_ptr<Shared>(m_shared);
    m_promise = gst_promise_new_with_change_func(
        [](GstPromise*, gpointer data) {
            std::weak_ptr<Shared> target = *static_cast<std::weak_ptr<Shared>*>(data);
            // webrtcbin's thread: the wake-up belongs to the event loop.
            postToEventLoop([target] {
                if (auto shared = target.lock())
                    shared->wakeup->wake();
            });
        },
        weak, [](gpointer data) { delete static_cast<std::weak_ptr<Shared>*>(data); });
}

PromiseWait::~PromiseWait()
{
    // Interrupting a promise that already has its reply leaves the reply alone.
    gst_promise_interrupt(m_promise);
    gst_promise_unref(m_promise);
}

QCoro::Task<const GstStructure*> PromiseWait::reply(std::chrono::milliseconds limit)
{
    const std::shared_ptr<Shared> shared = m_shared;
    co_await shared->wakeup->wait(limit);
    // Not answered in time: interrupt, so a late answer finds nobody waiting.
    if (!shared->wakeup->isWoken()) {
        gst_promise_interrupt(m_promise);
        co_return nullptr;
    }
    if (gst_promise_wait(m_promise) != GST_PROMISE_RESULT_REPLIED)
        co_return nullptr;
    co_return gst_promise_get_reply(m_promise);
}

std::string promiseError(const GstStructure* reply)
{
    if (!reply || !gst_structure_has_field(reply, "error"))
        return {};
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    std::string text = error && error->message ? error->message : "error without a message";
    g_clear_error(&error);
    return text;
}

bool isValidSdp(const std::string& text)
{
    if (text.rfind("v=0", 0) != 0)
        return false;
    GstSDPMessage* sdp = nullptr;
    if (gst_sdp_message_new(&sdp) != GST_SDP_OK)
        return false;
    const bool parsed = gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data()),
                                                     static_cast<guint>(text.size()), sdp) == GST_SDP_OK;
    const bool ok = parsed && gst_sdp_message_medias_len(sdp) > 0;
    gst_sdp_message_free(sdp);
    return ok;
}

double loudestLinearRms(const GstStructure* levelMessage)
{
    // level still hands out a GValueArray, which GLib calls deprecated.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const GValue* rms = gst_structure_get_value(levelMessage, "rms");
    if (!rms || !G_VALUE_HOLDS(rms, g_value_array_get_type()))
        return 0.0;
    auto* values = static_cast<GValueArray*>(g_value_get_boxed(rms));
    double loudest = 0.0;
    for (guint i = 0; values && i < values->n_values; ++i) {
        const double db = g_value_get_double(g_value_array_get_nth(values, i));
        const double linear = std::pow(10.0, db / 20.0);
        if (std::isfinite(linear) && linear > loudest)
            loudest = linear;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return loudest;
}

} // namespace tandrel::realtime::gst
