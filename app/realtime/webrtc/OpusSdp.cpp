/*
 * Reads SDP media sections and answers for the audio terms the WebRTC offer depends on.
 * opusStereo48kPayload finds the payload type that is mapped to opus/48000/2 and also listed among
 * the section's formats. hasOpusStereo48k and prefersOpusDtx build on it; prefersOpusDtx then
 * searches that payload's fmtp line for usedtx. audioRefusal parses a whole answer, picks its
 * audio section and checks port, codec and BUNDLE membership in turn, returning the first reason
 * it finds.
 */
#include "realtime/webrtc/OpusSdp.h"

#include "realtime/webrtc/GstSupport.h"

#include <gst/sdp/sdp.h>

#include <QByteArray>
#include <QList>

#include <memory>

namespace tandrel::realtime {

const char* const kOpusRtpCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
                                 "encoding-params=(string)2,minptime=(string)10,useinbandfec=(string)1,"
                                 "usedtx=(string)1";

namespace {

// The payload type the section maps to opus/48000/2, or empty.
QByteArray opusStereo48kPayload(const GstSDPMedia& media)
{
    // Attributes are read by index until none is left, so a section without any rtpmap gives an
    // empty result.
    for (guint i = 0;; ++i) {
        const gchar* rtpmap = gst_sdp_media_get_attribute_val_n(&media, "rtpmap", i);
        if (!rtpmap)
            return {};
        // "<payload> <name>/<clock rate>/<channels>"
        const QList<QByteArray> parts = QByteArray(rtpmap).simplified().split(' ');
        // For example, "111 OPUS/48000/2" matches after lowering its case, while "111 opus/48000"
        // (no channel count) does not.
        if (parts.size() != 2 || parts[1].toLower() != "opus/48000/2")
            continue;
        // An rtpmap for a payload that the m-line does not list is ignored, and the search goes on
        // to the next rtpmap.
        for (guint f = 0; f < gst_sdp_media_formats_len(&media); ++f)
            if (parts[0] == gst_sdp_media_get_format(&media, f))
                return parts[0];
    }
}

} // namespace

bool hasOpusStereo48k(const GstSDPMedia& media)
{
    return !opusStereo48kPayload(media).isEmpty();
}

bool prefersOpusDtx(const GstSDPMedia& media)
{
    const QByteArray payload = opusStereo48kPayload(media);
    if (payload.isEmpty())
        return false;
    for (guint i = 0;; ++i) {
        const gchar* fmtp = gst_sdp_media_get_attribute_val_n(&media, "fmtp", i);
        if (!fmtp)
            return false;
        // "<payload> name=value;name=value"
        const QByteArray line = QByteArray(fmtp).trimmed();
        const int space = line.indexOf(' ');
        // Only the fmtp line for the Opus payload counts: for payload 111, "111
        // minptime=10;usedtx=1" matches, while "96 usedtx=1" is skipped.
        if (space <= 0 || line.left(space) != payload)
            continue;
        for (const QByteArray& parameter : line.mid(space + 1).split(';')) {
            const QList<QByteArray> pair = parameter.trimmed().split('=');
            if (pair.size() == 2 && pair[0].trimmed().toLower() == "usedtx")
                return pair[1].trimmed() == "1";
        }
        // The Opus fmtp line has no usedtx, which reads as no DTX; later fmtp lines are not looked
        // at.
        return false;
    }
}

std::string audioRefusal(const std::string& answerSdp)
{
    if (!gst::isValidSdp(answerSdp))
        return "the answer is not an SDP description";
    GstSDPMessage* raw = nullptr;
    gst_sdp_message_new(&raw);
    // The parsed message is freed on every return below.
    const std::unique_ptr<GstSDPMessage, GstSDPResult (*)(GstSDPMessage*)> sdp(raw, gst_sdp_message_free);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(answerSdp.data()),
                                     static_cast<guint>(answerSdp.size()), raw) != GST_SDP_OK)
        return "the answer is not an SDP description";
    const GstSDPMedia* audio = nullptr;
    // Only the first audio section is checked.
    for (guint i = 0; i < gst_sdp_message_medias_len(raw) && !audio; ++i) {
        const GstSDPMedia* media = gst_sdp_message_get_media(raw, i);
        if (QByteArray(gst_sdp_media_get_media(media)) == "audio")
            audio = media;
    }
    if (!audio)
        return "the answer has no audio section";
    // Port 0 refuses a section, unless the section only rides on the BUNDLE transport (RFC 8843).
    if (gst_sdp_media_get_port(audio) == 0 && !gst_sdp_media_get_attribute_val(audio, "bundle-only"))
        return "the audio section was refused (port 0)";
    if (!hasOpusStereo48k(*audio))
        return "the audio section has no Opus (opus/48000/2)";
    // Our offer bundles everything on one transport: audio outside the group has none.
    const QByteArray mid = gst_sdp_media_get_attribute_val(audio, "mid");
    // Every BUNDLE group must list the audio mid; with no group attribute at all, the answer
    // passes.
    for (guint i = 0;; ++i) {
        const gchar* group = gst_sdp_message_get_attribute_val_n(raw, "group", i);
        if (!group)
            return "";
        const QList<QByteArray> tags = QByteArray(group).simplified().split(' ');
        if (tags.value(0) == "BUNDLE" && !tags.mid(1).contains(mid))
            return "the BUNDLE group leaves the audio out";
    }
}

} // namespace tandrel::realtime
