#pragma once

#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel::realtime {

// How one connection of a connector ended.
struct ConnectorClosed {
    bool byService = false; // false when we closed it (disconnect, or a new connect replacing it)
    int code = 0;           // the close code as the transport reports it (Qt says 1000 for a cut connection too)
    std::string reason;     // the close reason or the socket's error text; never a credential
};

// The transport of one realtime conversation. Frames are JSON text, one event per frame.
class AgentConnector {
public:
    virtual ~AgentConnector() = default;

    // Completes when frames can be sent and received; fails when the connection cannot be made.
    virtual QCoro::Task<void> connect(std::string url, std::string model, std::string token) = 0;
    // Completes when the frame is handed to the transport; fails when there is no open connection.
    virtual QCoro::Task<void> sendMessage(std::string text) = 0;
    // Completes when the transport is closed; never fails.
    virtual QCoro::Task<void> disconnect() = 0;

    // The received text frames in arrival order; nothing is replayed to a late listener.
    virtual BroadcastStream<std::string>& messageStream() = 0;
    // One value each time an open connection ends, so that waits on the conversation can fail at
    // once instead of hanging on a socket that is gone.
    virtual BroadcastStream<ConnectorClosed>& closedStream() = 0;

    virtual bool isOpen() const = 0;
};

} // namespace tandrel::realtime
