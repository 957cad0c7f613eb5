#pragma once

#include "realtime/connector/AgentConnector.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstddef>

class QWebSocket;

namespace tandrel::realtime {

struct WebSocketConnectorSettings {
    // Opening handshake and closing handshake each end within this.
    std::chrono::milliseconds connectTimeout{30000};
    // Text frames above this many bytes are logged and dropped.
    std::size_t maxFrameBytes = 16u * 1024u * 1024u;
};

// The WebSocket transport of a text-only conversation: the url given to connect (the service's
// WebSocket endpoint, a setting) with "?model=gpt-realtime", a bearer credential and the
// "OpenAI-Beta" header in the handshake.
class WebSocketAgentConnector : public QObject, public AgentConnector {
    Q_OBJECT
public:
    explicit WebSocketAgentConnector(WebSocketConnectorSettings settings = {}, QObject* parent = nullptr);
    ~WebSocketAgentConnector() override;

    // The model argument is not used: the address always asks for "gpt-realtime".
    QCoro::Task<void> connect(std::string url, std::string model, std::string token) override;
    QCoro::Task<void> sendMessage(std::string text) override;
    QCoro::Task<void> disconnect() override;

    BroadcastStream<std::string>& messageStream() override { return m_frames; }
    BroadcastStream<ConnectorClosed>& closedStream() override { return m_closed; }
    bool isOpen() const override;

private:
    void dropSocket();
    void attachReceivers(QWebSocket* socket);
    void onTextFrame(const QString& text);

    WebSocketConnectorSettings m_settings;
    BroadcastStream<std::string> m_frames;
    BroadcastStream<ConnectorClosed> m_closed;
    QPointer<QWebSocket> m_socket;
    bool m_open = false;          // the current socket finished its handshake and has not closed
    bool m_closingByUs = false;
};

} // namespace tandrel::realtime
