/*
 * Tests the Opus checks on a service's SDP answer. audioRefusal returns an empty string when the
 * answer's audio section is acceptable, otherwise a reason. prefersOpusDtx reads whether the
 * answer asks for Opus DTX. The answer helper builds every test SDP with the same session lines
 * and a closing data-channel section, varying only the group, audio and rtpmap lines.
 */
#include "realtime/webrtc/OpusSdp.h"

#include "realtime/webrtc/GstSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel::realtime {
namespace {

// An answer as a service gives it, with its group, audio and data-channel lines put in.
std::string answer(const std::string& group, const std::string& audio, const std::string& rtpmap)
{
    // The audio section, when given, comes first with mid 0; the data channel always follows as
    // mid 1. An empty audio argument leaves the audio section out.
    std::string sdp = "v=0\r\no=- 4611 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + group;
    if (!audio.empty())
        sdp += audio + "\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\n" + rtpmap;
    sdp += "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=mid:1\r\na=sctp-port:5000\r\n";
    return sdp;
}

TEST(OpusSdp, AnAnswerTakesOurAudioOnlyWithOpusStereo48kBundledOnAnOpenPort)
{
    gst::ensureInitialised();
    const std::string bundle = "a=group:BUNDLE 0 1\r\n";
    const std::string audio = "m=audio 9 UDP/TLS/RTP/SAVPF 111";
    const std::string opus = "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n";
    struct Case {
        const char* name;
        std::string sdp;
        std::string refusal;
    };
    // Accepted: Opus/48000/2 in any letter case, with or without BUNDLE. Port 0 is refused unless
    // the section carries a=bundle-only. Opus must have two channels and sit on a payload the m=
    // line lists. A BUNDLE group must include the audio mid.
    const std::vector<Case> cases = {
        {"taken", answer(bundle, audio, opus), ""},
        {"the name in capitals", answer(bundle, audio, "a=rtpmap:111 OPUS/48000/2\r\n"), ""},
        {"no BUNDLE group", answer("", audio, opus), ""},
        {"refused with port 0", answer(bundle, "m=audio 0 UDP/TLS/RTP/SAVPF 111", opus), "the audio section was refused (port 0)"},
        {"port 0 riding on the bundle", answer(bundle, "m=audio 0 UDP/TLS/RTP/SAVPF 111", opus + "a=bundle-only\r\n"), ""},
        {"Opus without channels", answer(bundle, audio, "a=rtpmap:111 opus/48000\r\n"), "the audio section has no Opus (opus/48000/2)"},
        {"another codec", answer(bundle, "m=audio 9 UDP/TLS/RTP/SAVPF 0", "a=rtpmap:0 PCMU/8000\r\n"),
         "the audio section has no Opus (opus/48000/2)"},
        {"Opus mapped to a payload not listed", answer(bundle, "m=audio 9 UDP/TLS/RTP/SAVPF 0", opus + "a=rtpmap:0 PCMU/8000\r\n"),
         "the audio section has no Opus (opus/48000/2)"},
        {"the bundle leaves the audio out", answer("a=group:BUNDLE 1\r\n", audio, opus), "the BUNDLE group leaves the audio out"},
        {"no audio section", answer(bundle, "", ""), "the answer has no audio section"},
        {"not SDP", "hello", "the answer is not an SDP description"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(audioRefusal(c.sdp), c.refusal) << c.name << "\n" << c.sdp;
}

TEST(OpusSdp, TheWishForDtxIsReadFromTheOpusPayloadsOwnFormatLine)
{
    gst::ensureInitialised();
    const auto prefers = [](const std::string& lines) {
        // Payload 111 is Opus and 0 is listed beside it, so a format line for payload 0 can be
        // told apart.
        const std::string sdp = answer("", "m=audio 9 UDP/TLS/RTP/SAVPF 111 0", "a=rtpmap:111 opus/48000/2\r\n" + lines);
        GstSDPMessage* raw = nullptr;
        gst_sdp_message_new(&raw);
        // Parsed with GStreamer's SDP parser; media 0 is the audio section because answer puts it
        // first.
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), static_cast<guint>(sdp.size()), raw);
        const bool wish = prefersOpusDtx(*gst_sdp_message_get_media(raw, 0));
        gst_sdp_message_free(raw);
        return wish;
    };
    struct Case {
        const char* name;
        std::string lines;
        bool wish;
    };
    // Only the fmtp line for the Opus payload counts; spaces and letter case around usedtx are
    // tolerated, and without it the answer does not want DTX.
    const std::vector<Case> cases = {
        {"usedtx=1", "a=fmtp:111 minptime=10;useinbandfec=1;usedtx=1\r\n", true},
        {"spaced and in capitals", "a=fmtp:111 minptime=10; UseDTX = 1\r\n", true},
        {"usedtx=0", "a=fmtp:111 minptime=10;usedtx=0\r\n", false},
        {"not said (the default is no DTX)", "a=fmtp:111 minptime=10;useinbandfec=1\r\n", false},
        {"no format line", "", false},
        {"said for another payload", "a=fmtp:0 usedtx=1\r\na=fmtp:111 minptime=10\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prefers(c.lines), c.wish) << c.name;
}

} // namespace
} // namespace tandrel::realtime
