#pragma once

#include "fakerealtime/FakeRealtime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::voicepeer {

using fakerealtime::Json;
using fakerealtime::RecordedEvent;
using fakerealtime::ScriptedResponse;

// How the peer answers the SDP offer.
enum class AnswerMode {
    answer,    // a full SDP answer from a second webrtcbin
    status400, // "400 Bad Request", no answer
    status500, // "500 Internal Server Error", no answer
    garbage,   // status 201 with a body that is no SDP
    oversized, // status 201 with 1 MiB that starts like SDP
    never,     // reads the offer and never replies
};

struct VoicePeerBehaviour {
    AnswerMode mode = AnswerMode::answer;
    int answerStatus = 201;
    bool tone = true;            // send a 440 Hz tone back
    double toneVolume = 0.5;
    bool greet = true;           // "session.created" when the data channel opens
    bool refuseAudio = false;    // answer the audio section refused (port 0), as a service without audio
};

struct RecordedOffer {
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // How the peer judged it: a fault refuses the offer (status 400), an audio refusal the audio.
    std::string fault;
    std::string audioRefusal;
    bool prefersDtx = false;

    std::optional<std::string> header(const std::string& name) const; // any case
};

// A stand-in for the realtime service's voice endpoint on 127.0.0.1: it takes the SDP offer
// over HTTP, reads it as strictly as a libwebrtc answerer (OfferCheck), answers from a webrtcbin
// of its own (full SDP, no trickle, loopback ICE only),
// accepts the data channel, plays the fake realtime script on it and sends a test tone. One
// conversation at a time: a new offer ends the earlier ones. The text agents' WebSocket sessions
// on the same origin go to a fake realtime peer of its own (textSessions), scripted apart. Offers
// and text sessions alike must carry a client secret the backend issued that has not expired
// (peers/ClientSecrets.h): an offer under any other key gets 401, a text session the service's
// key error. Requests are read by the peers' HTTP server (peers/PeerHttpServer.h), which refuses
// what it cannot read, upgrades included, and serves on.
class VoicePeer {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    explicit VoicePeer(std::uint16_t port = 0);
    ~VoicePeer();

    VoicePeer(const VoicePeer&) = delete;
    VoicePeer& operator=(const VoicePeer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>/v1/realtime"
    std::string url() const;

    void setBehaviour(VoicePeerBehaviour behaviour);
    void scriptResponses(std::vector<ScriptedResponse> responses);

    const std::vector<RecordedOffer>& offers() const;
    const std::vector<RecordedEvent>& events() const;
    std::vector<std::string> eventTypes() const;

    bool channelOpen() const;
    // The loudest level of the audio arriving here, 0..1, since the last reset.
    double receivedLevel() const;
    // The latest loudness of the audio arriving here in the 100 Hz band holding `hz`, in dB
    // (-100 for silence).
    double receivedBandDb(double hz) const;
    void resetReceivedLevel();
    // The tone's loudness from now on (0 silences it).
    void setToneVolume(double volume);
    int liveSessions() const;

    void sendEvent(const Json& serverEvent);
    // Closes the data channel of the current conversation, as a service that goes away.
    void closeChannel();
    void endSessions();

    void onEvent(std::function<void(const RecordedEvent&)> listener);

    // The WebSocket sessions on this origin: their handshakes, events and script.
    fakerealtime::FakeRealtime& textSessions();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace tandrel::voicepeer
