// The voice transport's check of the service's SDP answer: the first byte picks the reply's status,
// the rest is its body. Only a 200 or 201 reply within the cap that reads as an SDP description
// with media is taken, and then as it came. A taken answer is then read for our audio as the
// connector reads it before applying it: it takes the audio only with Opus stereo at 48 kHz.

#include "FuzzSupport.h"

#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/OpusSdp.h"
#include "realtime/webrtc/SdpExchange.h"

#include <gst/sdp/sdp.h>

#include <array>
#include <memory>

using namespace tandrel;
using namespace tandrel::realtime;
using fuzz::refusalsAllowed;
using fuzz::require;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gst::ensureInitialised();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr std::array statuses{200, 201, 204, 400, 500};
    const int status = statuses[data[0] % statuses.size()];
    const std::string body(fuzz::textOf(data + 1, size - 1));
    // A small cap now and then, so that answers above it are seen.
    const std::size_t cap = data[0] >= 128 ? 64 : SdpExchangeLimits{}.maxAnswerBytes;

    std::string answer;
    if (!refusalsAllowed([&] { answer = acceptSdpAnswer(status, body, cap); }))
        return 0;
    require(status == 200 || status == 201, "an answer is taken from a reply with another status", body);
    require(body.size() <= cap, "an answer above the cap is taken", body);
    require(answer == body, "the answer taken is not the reply's body", body);
    require(answer.rfind("v=0", 0) == 0, "an answer that does not start with the protocol version is taken", body);

    const std::string refusal = audioRefusal(answer);
    GstSDPMessage* raw = nullptr;
    gst_sdp_message_new(&raw);
    const std::unique_ptr<GstSDPMessage, GstSDPResult (*)(GstSDPMessage*)> sdp(raw, gst_sdp_message_free);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(answer.data()), static_cast<guint>(answer.size()),
                                     raw) != GST_SDP_OK)
        return 0;
    bool opusAudio = false;
    for (guint i = 0; i < gst_sdp_message_medias_len(raw); ++i) {
        const GstSDPMedia& media = *gst_sdp_message_get_media(raw, i);
        const bool opus = hasOpusStereo48k(media);
        // The wish for DTX is only read from an Opus payload's own format line.
        require(!prefersOpusDtx(media) || opus, "a wish for DTX read without Opus", body);
        opusAudio = opusAudio || (opus && std::string_view(gst_sdp_media_get_media(&media)) == "audio");
    }
    require(!refusal.empty() || opusAudio, "an answer without Opus audio takes our audio", body);
    return 0;
}
