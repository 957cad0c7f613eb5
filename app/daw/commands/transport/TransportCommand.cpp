/*
 * Reads the transport state for the commands that change it: preRun runs a
 * GetTransportStateCommand and stores its result, shouldRun refuses when nothing was stored, and
 * stateName formats the state for logs.
 */
#include "TransportCommand.h"

#include "daw/commands/transport/GetTransportStateCommand.h"

#include "core/log/LogService.h"

namespace tandrel {

QCoro::Task<void> TransportCommand::preRun()
{
    GetTransportStateCommand query(facadePtr());
    const auto result = co_await query.execute();
    if (!result.isSuccess()) {
        LogService::e("Failed to retrieve transport state: " + result.error().value_or("null"));
        // The state stays absent, so shouldRun returns false afterwards.
        co_return;
    }
    m_transportState = result.result();
}

bool TransportCommand::shouldRun()
{
    if (!m_transportState) {
        LogService::d("TransportCommand: Could not retrieve transport state");
        return false;
    }
    return true;
}

std::string TransportCommand::stateName() const
{
    return m_transportState ? std::string(enumName(*m_transportState)) : std::string("null");
}

} // namespace tandrel
