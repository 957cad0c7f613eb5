#pragma once

#include <string>

namespace tandrel::voicepeer {

// What a libwebrtc answerer makes of an offer before it answers.
struct OfferVerdict {
    // Not empty: the whole offer is refused (no answer at all), as a failed SetRemoteDescription.
    std::string fault;
    // Not empty: the audio section is answered refused (port 0, out of the BUNDLE group).
    std::string audioRefusal;
    // The receiver asks for DTX: while silent, the peer sends as a libwebrtc sender does then.
    bool prefersDtx = false;
};

// Reads the offer as strictly as a standard stack: DTLS fingerprints present and well formed
// (RFC 8122), "a=setup:actpass" (RFC 8842), ICE credentials, one data-channel section
// (UDP/DTLS/SCTP webrtc-datachannel with its sctp-port, RFC 8841), and Opus in the audio section
// only as opus/48000/2 (RFC 7587).
OfferVerdict checkOffer(const std::string& offerSdp);

// The answer with its audio section refused as libwebrtc refuses one: port 0, inactive, its
// transport lines (mid, ICE, DTLS) kept and its codecs and candidates gone, and the mid taken out
// of the BUNDLE group.
std::string withAudioRefused(const std::string& answerSdp);

} // namespace tandrel::voicepeer
