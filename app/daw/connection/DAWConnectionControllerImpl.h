#pragma once

#include "daw/connection/DAWConnectionController.h"
#include "daw/connection/DAWConnectionTimings.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;

namespace tandrel {

class DAWFacade;

// The connection controller. Monitoring checks run detached and catch everything they meet;
// they hold the controller weakly, so destroying it with checks under way is safe.
//
// When the DAW is ready again after the link was lost (Pro Tools restarted), or after
// connecting gave up, the check registers the connection again before it publishes connected:
// a restarted DAW does not know the application until it registers.
class DAWConnectionControllerImpl final : public QObject, public DAWConnectionController {
    Q_OBJECT

public:
    DAWConnectionControllerImpl(std::shared_ptr<DAWFacade> facade, DAWConnectionTimings timings = {});
    ~DAWConnectionControllerImpl() override;

    QCoro::Task<bool> connectToDaw() override;
    QCoro::Task<bool> isHostReady() override;
    void startMonitoring() override;
    BroadcastStream<DAWConnectionState>& connectionState() override { return m_connectionState; }

    const DAWConnectionTimings& timings() const { return m_timings; }

private:
    using Self = QPointer<DAWConnectionControllerImpl>;

    static QCoro::Task<bool> connectWith(Self self, std::shared_ptr<DAWFacade> facade, DAWConnectionTimings timings);
    static QCoro::Task<void> _checkConnection(Self self, std::shared_ptr<DAWFacade> facade);

    void publish(DAWConnectionState state) { m_connectionState.add(state); }
    // The bridge is up but the DAW does not hold our registration, and connecting is not
    // about to register anyway.
    bool needsRegistration() const { return m_bridgeReady && !m_registered && !m_connecting; }

    std::shared_ptr<DAWFacade> m_facade;
    DAWConnectionTimings m_timings;
    QTimer* m_monitoringTimer = nullptr;
    BroadcastStream<DAWConnectionState> m_connectionState;

    bool m_bridgeReady = false;
    bool m_registered = false;
    bool m_connecting = false;
    bool m_registering = false;
};

// A controller holding the facade, with the usual waits (a check every two seconds); no timer
// and no check yet.
std::unique_ptr<DAWConnectionControllerImpl> createDawController(std::shared_ptr<DAWFacade> facade,
                                                                 DAWConnectionTimings timings = {});

} // namespace tandrel
