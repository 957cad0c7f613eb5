#pragma once

#include "core/audio/AudioDeviceRepository.h"
#include "core/streams/Subscription.h"
#include "realtime/AudioLevelDataSource.h"
#include "realtime/connector/AgentConnector.h"
#include "realtime/webrtc/VoiceProcessing.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace tandrel::realtime {

struct WebRTCConnectorSettings {
    // "stun://host:port"; empty for none (loopback peers need none).
    std::string stunServer = "stun://stun.l.google.com:19302";
    // The local addresses ICE may use; empty lets libnice take the machine's interfaces.
    std::vector<std::string> iceLocalAddresses;
    // From the start of connect until the peer connection and the data channel are open.
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds sdpTimeout{15000};
    std::size_t maxAnswerBytes = 256 * 1024;
    std::chrono::milliseconds levelInterval{200};
    // How long disconnect waits for the service to confirm the data channel's close; a channel
    // closed right after it opened is sometimes never confirmed.
    std::chrono::milliseconds channelCloseTimeout{500};
    // The receive jitter buffer; webrtcbin's 200 ms default is too much for a conversation.
    unsigned latencyMs = 40;
    // Echo cancellation, noise suppression and gain control of the microphone.
    VoiceProcessing processing;
    // The capture and playback elements of a device; the machine's devices when unset. Tests
    // put test sources and sinks here.
    std::function<GstElement*(const AudioDevice&)> makeSource;
    std::function<GstElement*(const std::optional<AudioDevice>&)> makeSink;
};

// Where the last successful connect spent its time: our own work (pipeline, offer, candidates),
// the service's answer, and the handshakes until the channel opened.
struct ConnectTimings {
    std::chrono::microseconds total{0};
    std::chrono::microseconds localSetup{0};  // pipeline, microphone, data channel, offer, candidates
    std::chrono::microseconds sdpExchange{0}; // POST until the answer is applied
    std::chrono::microseconds handshake{0};   // ICE, DTLS and SCTP until the channel is open
    std::chrono::microseconds iceGathering{0}; // of localSetup: applying the offer, gathering candidates
};

// The voice conversation's transport over GStreamer's webrtcbin: the microphone (Opus) out, the
// model's voice (Opus) in, the conversation's events on the data channel "oai-events", the SDP
// offer POSTed to the service, and the levels of both directions every 200 ms.
class WebRTCAgentConnector : public QObject, public AgentConnector {
    Q_OBJECT
public:
    WebRTCAgentConnector(AudioDeviceRepository& devices, AudioLevelDataSource& levels,
                         WebRTCConnectorSettings settings = {}, QObject* parent = nullptr);
    ~WebRTCAgentConnector() override;

    // The model argument is not used: the address always asks for "gpt-realtime". Completes when
    // the peer connection is connected and the data channel open; a failure tears everything down.
    QCoro::Task<void> connect(std::string url, std::string model, std::string token) override;
    QCoro::Task<void> sendMessage(std::string text) override;
    // Every step runs even when an earlier one fails; never raises.
    QCoro::Task<void> disconnect() override;

    BroadcastStream<std::string>& messageStream() override { return m_frames; }
    BroadcastStream<ConnectorClosed>& closedStream() override { return m_closed; }
    bool isOpen() const override;

    // The level poll; connect starts it, disconnect stops it. One timer per connector.
    void startAudioLevelListener();
    bool levelTimerActive() const { return m_levelTimer.isActive(); }
    ConnectTimings lastConnectTimings() const { return m_timings; }
    const WebRTCConnectorSettings& settings() const { return m_settings; }

    // What the media currently does, for the talk screen's checks and tests.
    bool hasMicrophone() const;
    std::optional<bool> microphoneEnabled() const;
    std::optional<double> speakerVolume() const;

    struct Session;

private:
    void onAudioLevelDataAvailable(double inputLevel, double outputLevel);
    void pollLevels();
    QCoro::Task<void> setupMicrophone(Session& session);
    void subscribeToDevices();
    void adoptChannel(Session& session, GstWebRTCDataChannel* channel);
    void switchInputDevice(const AudioDevice& device);
    void switchOutputDevice(const AudioDevice& device);
    QCoro::Task<void> exchangeSdp(std::shared_ptr<Session> session, std::string url, std::string token,
                                  std::string offerSdp);
    void teardown();

    // Called on the event loop from the media threads' notes.
    void onConnectionState(Session* session, int state);
    void onChannelState(Session* session, int state);
    void onChannelMessage(Session* session, std::string text);

    AudioDeviceRepository& m_devices;
    AudioLevelDataSource& m_levels;
    WebRTCConnectorSettings m_settings;
    BroadcastStream<std::string> m_frames;
    BroadcastStream<ConnectorClosed> m_closed;
    std::shared_ptr<Session> m_session;
    bool m_connected = false;
    Subscription m_inputDeviceSubscription;
    Subscription m_outputDeviceSubscription;
    Subscription m_inputMutedSubscription;
    Subscription m_outputMutedSubscription;
    QTimer m_levelTimer;
    ConnectTimings m_timings;
};

} // namespace tandrel::realtime
