#pragma once

#include "core/errors/AppError.h"
#include "realtime/connector/AgentConnector.h"

#include <optional>
#include <string>
#include <vector>

namespace tandrel::realtime::test {

// An in-memory transport for tests of what sits on a connector: it records what is sent and
// lets the test play the service's frames and closes. It keeps the connector's contract
// (ConnectorContractTest runs it beside the real one).
class FakeAgentConnector : public AgentConnector {
public:
    struct ConnectCall {
        std::string url;
        std::string model;
        std::string token;
    };

    QCoro::Task<void> connect(std::string url, std::string model, std::string token) override
    {
        connectCalls.push_back({std::move(url), std::move(model), std::move(token)});
        if (connectFailure)
            throw AppError(*connectFailure);
        if (std::exchange(m_open, true))
            m_closed.add(ConnectorClosed{false, 0, "replaced by a new connection"});
        co_return;
    }

    QCoro::Task<void> sendMessage(std::string text) override
    {
        if (!m_open)
            throw StateError("WebSocket: cannot send, the connection is not open");
        sent.push_back(std::move(text));
        co_return;
    }

    QCoro::Task<void> disconnect() override
    {
        ++disconnectCalls;
        if (std::exchange(m_open, false))
            m_closed.add(ConnectorClosed{false, 1000, ""});
        co_return;
    }

    BroadcastStream<std::string>& messageStream() override { return m_frames; }
    BroadcastStream<ConnectorClosed>& closedStream() override { return m_closed; }
    bool isOpen() const override { return m_open; }

    // The service sends a frame (delivered later on the event loop, like the real one).
    void deliver(std::string frame) { m_frames.add(std::move(frame)); }
    // The service ends the connection.
    void closeByService(int code = 1006, std::string reason = "connection lost")
    {
        if (std::exchange(m_open, false))
            m_closed.add(ConnectorClosed{true, code, std::move(reason)});
    }

    std::optional<std::string> connectFailure; // set: connect fails with this text
    std::vector<ConnectCall> connectCalls;
    std::vector<std::string> sent;
    int disconnectCalls = 0;

private:
    BroadcastStream<std::string> m_frames;
    BroadcastStream<ConnectorClosed> m_closed;
    bool m_open = false;
};

} // namespace tandrel::realtime::test
