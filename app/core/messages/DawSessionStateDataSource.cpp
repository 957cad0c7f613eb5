#include "DawSessionStateDataSource.h"

#include "daw/commands/DAWFacade.h"

namespace tandrel {

QCoro::Task<SessionState> DawSessionStateDataSource::getCurrentSessionState()
{
    SessionState state;
    try {
        auto name = co_await facade_->getSessionName([](double) {});
        if (name.isSuccess() && name.result())
            state.name = *name.result();
    } catch (const std::exception&) {
        // The upload still goes out, naming no session.
    }
    co_return state;
}

} // namespace tandrel
