#pragma once

#include "daw/connection/DAWConnectionState.h"

#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// Brings the link to the DAW up once and then watches it for the life of the process.
class DAWConnectionController {
public:
    virtual ~DAWConnectionController() = default;

    // Initialises the bridge, waits for the DAW to be ready and registers with it; true when the
    // link is up and registered. Publishes no state.
    virtual QCoro::Task<bool> connectToDaw() = 0;
    // One readiness check.
    virtual QCoro::Task<bool> isHostReady() = 0;
    // Starts (or restarts) the periodic check, with one check at once; returns at once.
    virtual void startMonitoring() = 0;
    // The states the checks publish; a listener gets those published after it subscribed.
    virtual BroadcastStream<DAWConnectionState>& connectionState() = 0;

protected:
    DAWConnectionController() = default;
    DAWConnectionController(const DAWConnectionController&) = delete;
    DAWConnectionController& operator=(const DAWConnectionController&) = delete;
};

} // namespace tandrel
