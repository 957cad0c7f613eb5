/*
 * Connects to the DAW once and then watches it. connectToDaw initialises the facade, repeats the
 * host-ready check up to a limit and then registers; startMonitoring runs the same check on a
 * timer and publishes connected or disconnected, registering again first when the registration was
 * lost. Both paths share four flags on the controller, and the static coroutines reach it only
 * through a QPointer, checking it after each suspension, so they may outlive it.
 */
#include "DAWConnectionControllerImpl.h"

#include "daw/commands/Command.h"
#include "daw/commands/DAWFacade.h"
#include "daw/integration/CommandFactory.h"

#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"

#include <QTimer>

#include <exception>
#include <string>
#include <utility>

namespace tandrel {

namespace {

template <class T>
std::string userErrorText(const CommandResult<T>& result)
{
    return result.userError().value_or("null");
}

Json hostReadyOperation()
{
    return Json{{"operationType", "host"}, {"action", "isHostReady"}};
}

QCoro::Task<bool> readinessCheck(std::shared_ptr<DAWFacade> facade)
{
    auto command = co_await CommandFactory::createCommand(hostReadyOperation(), facade);
    // The check needs a bool result, so anything else the factory gives, including null when it
    // finds no command, throws a StateError to the caller.
    auto* check = dynamic_cast<Command<bool>*>(command.get());
    if (!check)
        throw StateError("The host-ready operation gave no readiness check");
    const auto result = co_await check->execute();
    // A failed command and a success without a true value both count as not ready.
    if (result.isSuccess() && result.result().value_or(false))
        co_return true;
    LogService::e("❌ Host is not ready: " + userErrorText(result));
    co_return false;
}

QCoro::Task<bool> registerWith(std::shared_ptr<DAWFacade> facade)
{
    // Registration progress is not reported; the empty callback only fills the parameter.
    const auto result = co_await facade->registerConnection([](double) {});
    if (result.isSuccess() && result.result().value_or(false))
        co_return true;
    LogService::e("❌ Failed to register connection: " + userErrorText(result));
    co_return false;
}

} // namespace

DAWConnectionControllerImpl::DAWConnectionControllerImpl(std::shared_ptr<DAWFacade> facade,
                                                         DAWConnectionTimings timings)
    : m_facade(std::move(facade))
    , m_timings(timings)
{
}

DAWConnectionControllerImpl::~DAWConnectionControllerImpl() = default;

QCoro::Task<bool> DAWConnectionControllerImpl::connectToDaw()
{
    // The coroutine gets the controller as a QPointer plus copies of the facade pointer and
    // timings, so it can go on waiting even if the controller is destroyed.
    return connectWith(Self(this), m_facade, m_timings);
}

QCoro::Task<bool> DAWConnectionControllerImpl::isHostReady()
{
    return readinessCheck(m_facade);
}

void DAWConnectionControllerImpl::startMonitoring()
{
    // A restart replaces the old timer, so at most one timer drives checks.
    if (m_monitoringTimer) {
        m_monitoringTimer->stop();
        delete m_monitoringTimer;
    }
    // Parented to the controller, so Qt deletes the timer along with it.
    m_monitoringTimer = new QTimer(this);
    m_monitoringTimer->setInterval(m_timings.checkInterval);
    connect(m_monitoringTimer, &QTimer::timeout, this,
            [this] { runDetached(_checkConnection(Self(this), m_facade)); });
    m_monitoringTimer->start();
    // One check right away, so the first state does not wait a whole interval.
    runDetached(_checkConnection(Self(this), m_facade));
}

QCoro::Task<bool> DAWConnectionControllerImpl::connectWith(Self self, std::shared_ptr<DAWFacade> facade,
                                                           DAWConnectionTimings timings)
{
    // A failed init sets no flag, so m_bridgeReady stays false and monitoring will not try to
    // register.
    if (!facade->init()) {
        LogService::e("❌ Failed to initialize DAW");
        co_return false;
    }

    // While connecting, its own registration is coming: monitoring must not register as well.
    struct ConnectingScope {
        Self self;
        // Marks the bridge up and the connection under way for this scope's lifetime; the
        // destructor clears m_connecting on every exit, early returns and exceptions included,
        // while m_bridgeReady stays set.
        explicit ConnectingScope(Self s) : self(std::move(s))
        {
            // A destroyed controller leaves nothing to mark.
            if (self) {
                self->m_bridgeReady = true;
                self->m_connecting = true;
            }
        }
        ~ConnectingScope()
        {
            if (self)
                self->m_connecting = false;
        }
    } connecting(self);

    bool ready = false;
    // The delay follows every failed check, the last one too; with the default limit of 100 and
    // delay of 1000 ms, connecting gives up after about 100 seconds plus the time the checks take.
    // An exception from a check leaves this loop and reaches the caller.
    for (int check = 0; check < timings.readinessCheckLimit && !ready; ++check) {
        ready = co_await readinessCheck(facade);
        if (!ready)
            co_await delay(timings.retryDelay);
    }
    if (!ready) {
        LogService::e("❌ ProTools is not ready");
        co_return false;
    }

    const bool registered = co_await registerWith(facade);
    // A failed registration leaves m_registered as it was; since m_bridgeReady is set and
    // m_connecting is cleared on return, the next monitoring check that finds the host ready
    // registers.
    if (registered && self)
        self->m_registered = true;
    co_return registered;
}

QCoro::Task<void> DAWConnectionControllerImpl::_checkConnection(Self self, std::shared_ptr<DAWFacade> facade)
{
    // A check never fails outward: an error is a disconnected DAW.
    bool ready = false;
    try {
        ready = co_await readinessCheck(facade);
    } catch (const std::exception& error) {
        LogService::e("❌ Host is not ready: " + errorText(error));
    } catch (...) {
        LogService::e("❌ Host is not ready: " + errorText(std::current_exception()));
    }
    // The controller may have been destroyed during the check; then nothing is changed or
    // published.
    if (!self)
        co_return;

    // Dropping the registration makes the next ready check register before it publishes connected.
    if (!ready) {
        self->m_registered = false;
        self->publish(DAWConnectionState::disconnected);
        co_return;
    }

    if (self->needsRegistration()) {
        // One registration at a time; the check making it publishes the outcome.
        if (self->m_registering)
            co_return;
        // Set before the first suspension, so a check started by a later tick sees it and returns
        // without publishing.
        self->m_registering = true;
        bool registered = false;
        try {
            // A thrown registration counts as failed and is published as disconnected.
            registered = co_await registerWith(facade);
        } catch (const std::exception& error) {
            LogService::e("❌ Failed to register connection: " + errorText(error));
        } catch (...) {
            LogService::e("❌ Failed to register connection: " + errorText(std::current_exception()));
        }
        // If the controller was destroyed meanwhile, m_registering is left set, but no controller
        // remains to hold it.
        if (!self)
            co_return;
        self->m_registering = false;
        self->m_registered = registered;
        self->publish(registered ? DAWConnectionState::connected : DAWConnectionState::disconnected);
        co_return;
    }

    // Reached when the host is ready and registration is held, under way in connectWith, or never
    // started because init did not succeed.
    self->publish(DAWConnectionState::connected);
}

std::unique_ptr<DAWConnectionControllerImpl> createDawController(std::shared_ptr<DAWFacade> facade,
                                                                 DAWConnectionTimings timings)
{
    return std::make_unique<DAWConnectionControllerImpl>(std::move(facade), timings);
}

} // namespace tandrel
