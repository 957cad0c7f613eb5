#pragma once

#include <gst/sdp/sdp.h>

#include <string>

namespace tandrel::realtime {

// Opus as RFC 7587 writes it and standard WebRTC stacks insist on: opus/48000/2, with 10 ms as the
// shortest packet and in-band FEC. "usedtx=1" asks the far end to send next to nothing while it is
// silent (DTX) instead of fifty packets a second: the service keeps its stream open while nobody
// speaks, and every packet wakes the media threads. webrtcbin writes the offer's rtpmap and fmtp
// from these caps.
extern const char* const kOpusRtpCaps;

// True when one of the section's payloads maps to opus/48000/2 (the name in any case, RFC 4855).
bool hasOpusStereo48k(const GstSDPMedia& media);

// True when the section's Opus payload asks its sender for DTX ("usedtx=1" in its fmtp, RFC 7587).
bool prefersOpusDtx(const GstSDPMedia& media);

// Why an answer does not take our audio section (refused with port 0, no Opus in it, left out of
// the BUNDLE group, no audio at all); empty when it takes it. webrtcbin must never see such an
// answer: applying it aborts the process.
std::string audioRefusal(const std::string& answerSdp);

} // namespace tandrel::realtime
