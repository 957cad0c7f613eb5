#include "realtime/agent/AgentWait.h"

#include "core/errors/AppError.h"

namespace tandrel::realtime {

AgentWait::AgentWait() : m_wakeup(std::make_unique<Wakeup>()) {}

AgentWait::~AgentWait() = default;

void AgentWait::complete()
{
    if (std::exchange(m_ended, true))
        return;
    m_wakeup->wake();
}

void AgentWait::fail(std::exception_ptr error)
{
    if (std::exchange(m_ended, true))
        return;
    m_failure = std::move(error);
    m_wakeup->wake();
}

QCoro::Task<void> AgentWait::wait(std::chrono::milliseconds limit, std::string timeoutMessage)
{
    const bool ended = co_await m_wakeup->wait(limit);
    if (!ended) {
        // Nobody else may end it afterwards: a late answer must not count for a caller that left.
        fail(std::make_exception_ptr(TimeoutError(timeoutMessage)));
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
}

} // namespace tandrel::realtime
