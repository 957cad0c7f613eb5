#pragma once

#include <gst/sdp/sdp.h>

#include <string>

namespace tandrel::realtime {

// Opus as RFC 7587 writes it and standard WebRTC stacks insist on: opus/48000/2, with 10 ms as the
// shortest packet and in-band FEC. webrtcbin writes the offer's rtpmap and fmtp from these caps.
extern const char* const kOpusRtpCaps;

// True when one of the section's payloads maps to opus/48000/2 (the name in any case, RFC 4855).
bool hasOpusStereo48k(const GstSDPMedia& media);

// Why an answer does not take our audio section (refused with port 0, no Opus in it, left out of
// the BUNDLE group, no audio at all); empty when it takes it. webrtcbin must never see such an
// answer: applying it aborts the process.
std::string audioRefusal(const std::string& answerSdp);

} // namespace tandrel::realtime
