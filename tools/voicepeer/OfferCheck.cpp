/*
 * Checks a WebRTC offer the way a standard answerer would before answering, and rewrites an answer
 * so that its audio section is refused. checkOffer parses the offer with GStreamer's SDP parser
 * and walks each media section that port 0 does not refuse. It stops at the first fault in the
 * fingerprint, DTLS role, ICE credentials or data-channel shape. An audio section without
 * opus/48000/2 only sets audioRefusal and does not stop the walk. withAudioRefused works on the
 * answer as text, line by line, without a parser.
 */
#include "OfferCheck.h"

#include "realtime/webrtc/OpusSdp.h"

#include <gst/sdp/sdp.h>

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace tandrel::voicepeer {

namespace {

// A media section's attribute, or the session's when the section has none.
const gchar* attribute(const GstSDPMessage& sdp, const GstSDPMedia& media, const char* name)
{
    // The media-level value wins and the session-level line is the fallback, so an offer that
    // states a=fingerprint once at session level passes for every section.
    const gchar* value = gst_sdp_media_get_attribute_val(&media, name);
    return value ? value : gst_sdp_message_get_attribute_val(&sdp, name);
}

// Returns an empty string when the fingerprint is acceptable, otherwise the reason. Example:
// "sha-256 AB:CD:…" with 32 colon-separated pairs passes, while the same value with 31 pairs fails
// because 31 is not 32.
std::string fingerprintFault(const gchar* fingerprint)
{
    if (!fingerprint)
        return "no a=fingerprint";
    // The expected digest length in bytes for each hash name. The name is lower-cased before
    // lookup, so "SHA-256" matches as well.
    static const std::map<QString, int> digestBytes = {
        {"sha-1", 20}, {"sha-224", 28}, {"sha-256", 32}, {"sha-384", 48}, {"sha-512", 64}};
    // simplified() collapses runs of whitespace, so "sha-256   AB:CD" still splits into exactly
    // two parts.
    const QStringList parts = QString::fromUtf8(fingerprint).simplified().split(' ');
    // Anything other than exactly a hash name and a value is treated as an unknown digest, so
    // parts[1] is read below only when it exists.
    const auto digest = parts.size() == 2 ? digestBytes.find(parts[0].toLower()) : digestBytes.end();
    if (digest == digestBytes.end())
        return std::string("a malformed a=fingerprint: ") + fingerprint;
    static const QRegularExpression hexPairs("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2})*$");
    // The regex accepts any number of pairs, and the colon count adds the length check: 19 colons
    // make 20 pairs, which only sha-1 accepts.
    if (!hexPairs.match(parts[1]).hasMatch() || parts[1].count(':') + 1 != digest->second)
        return std::string("a malformed a=fingerprint: ") + fingerprint;
    return "";
}

} // namespace

// Returns on the first fault, leaving later sections unchecked. audioRefusal or prefersDtx set by
// an earlier section stay set on a verdict that also carries a fault.
OfferVerdict checkOffer(const std::string& offerSdp)
{
    OfferVerdict verdict;
    GstSDPMessage* raw = nullptr;
    gst_sdp_message_new(&raw);
    // Frees the message on every return path, including the parse failure just below.
    const std::unique_ptr<GstSDPMessage, GstSDPResult (*)(GstSDPMessage*)> sdp(raw, gst_sdp_message_free);
    // rfind at position 0 is a starts-with test, so text not beginning with "v=0" is refused
    // before the parser sees it.
    if (offerSdp.rfind("v=0", 0) != 0
        || gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(offerSdp.data()),
                                        static_cast<guint>(offerSdp.size()), raw) != GST_SDP_OK) {
        verdict.fault = "the offer is not SDP";
        return verdict;
    }
    // Counts only sections that are not refused, and must be exactly one after the loop; zero and
    // two both give a fault.
    int dataChannels = 0;
    for (guint i = 0; i < gst_sdp_message_medias_len(raw); ++i) {
        const GstSDPMedia& media = *gst_sdp_message_get_media(raw, i);
        const QByteArray kind = gst_sdp_media_get_media(&media);
        // Appended to each fault to name the section, e.g. " in the audio section".
        const std::string where = " in the " + kind.toStdString() + " section";
        // Port 0 refuses a section, unless it only rides on the BUNDLE transport (RFC 8843).
        if (gst_sdp_media_get_port(&media) == 0 && !gst_sdp_media_get_attribute_val(&media, "bundle-only"))
            continue;
        if (std::string why = fingerprintFault(attribute(*raw, media, "fingerprint")); !why.empty()) {
            verdict.fault = why + where;
            return verdict;
        }
        const gchar* setup = attribute(*raw, media, "setup");
        if (!setup || QByteArray(setup) != "actpass") {
            verdict.fault = "the offer's DTLS role is not a=setup:actpass" + where;
            return verdict;
        }
        if (!attribute(*raw, media, "ice-ufrag") || !attribute(*raw, media, "ice-pwd")) {
            verdict.fault = "no ICE credentials" + where;
            return verdict;
        }
        if (kind == "application") {
            // The data-channel section must carry exactly one format, webrtc-datachannel, over
            // UDP/DTLS/SCTP.
            const bool sctp = QByteArray(gst_sdp_media_get_proto(&media)) == "UDP/DTLS/SCTP"
                              && gst_sdp_media_formats_len(&media) == 1
                              && QByteArray(gst_sdp_media_get_format(&media, 0)) == "webrtc-datachannel";
            bool portOk = false;
            // A missing sctp-port gives an empty QByteArray, so toInt fails and portOk stays
            // false.
            const int port = QByteArray(gst_sdp_media_get_attribute_val(&media, "sctp-port")).toInt(&portOk);
            if (!sctp || !portOk || port <= 0 || port > 65535) {
                verdict.fault = "the data-channel section is not UDP/DTLS/SCTP webrtc-datachannel with an sctp-port";
                return verdict;
            }
            ++dataChannels;
        } else if (kind == "audio" && !realtime::hasOpusStereo48k(media)) {
            verdict.audioRefusal = "the audio section has no opus/48000/2";
        } else if (kind == "audio") {
            verdict.prefersDtx = realtime::prefersOpusDtx(media);
        }
    }
    if (dataChannels != 1)
        verdict.fault = "the offer has " + std::to_string(dataChannels) + " data-channel sections, not one";
    return verdict;
}

// Lines are trimmed, blank ones dropped, and the result is joined again with CRLF endings,
// including after the last line.
std::string withAudioRefused(const std::string& answerSdp)
{
    // The transport lines stay, the media lines (codecs, direction, candidates) go.
    static const char* const transport[] = {"c=", "a=mid:", "a=ice-ufrag:", "a=ice-pwd:", "a=ice-options:",
                                            "a=fingerprint:", "a=setup:", "a=rtcp-mux"};
    QList<QByteArray> kept;
    QByteArray refusedMid;
    bool inAudio = false;
    // Closes an audio section by appending a=inactive after its kept lines. Called at each new m=
    // line and once after the last line.
    const auto endSection = [&] {
        if (inAudio)
            kept.push_back("a=inactive");
    };
    for (QByteArray line : QByteArray::fromStdString(answerSdp).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith("m=")) {
            endSection();
            // The trailing space makes only the audio media type match. Its second word, the port,
            // becomes 0: "m=audio 9 UDP/TLS/RTP/SAVPF 111" becomes "m=audio 0 UDP/TLS/RTP/SAVPF
            // 111".
            inAudio = line.startsWith("m=audio ");
            if (inAudio) {
                QList<QByteArray> fields = line.split(' ');
                fields[1] = "0";
                line = fields.join(' ');
            }
        } else if (inAudio) {
            // Inside the audio section only lines starting with a transport prefix survive; the m=
            // line itself keeps its payload list.
            if (std::none_of(std::begin(transport), std::end(transport), [&line](const char* p) { return line.startsWith(p); }))
                continue;
            // The mid is remembered here so it can be taken out of the BUNDLE group afterwards.
            if (line.startsWith("a=mid:"))
                refusedMid = line.mid(6);
        }
        kept.push_back(line);
    }
    endSection();
    // BUNDLE lines sit at session level, before the audio mid is known, so they are rewritten in a
    // second pass. Example: "a=group:BUNDLE 0 1" with audio mid 0 becomes "a=group:BUNDLE 1".
    for (QByteArray& line : kept)
        if (line.startsWith("a=group:BUNDLE ")) {
            QList<QByteArray> tags = line.mid(15).split(' ');
            tags.removeAll(refusedMid);
            line = "a=group:BUNDLE " + tags.join(' ');
        }
    return (kept.join("\r\n") + "\r\n").toStdString();
}

} // namespace tandrel::voicepeer
