#include "DawSessionStateDataSource.h"

#include "agents/memory/SessionInfoBuilder.h"

namespace tandrel {

QCoro::Task<SessionState> DawSessionStateDataSource::getCurrentSessionState()
{
    try {
        co_return co_await agents::SessionInfoBuilder::build(facade_);
    } catch (const std::exception&) {
        // The upload still goes out, naming no session.
    }
    co_return agents::SessionInfoBuilder::defaultState();
}

} // namespace tandrel
