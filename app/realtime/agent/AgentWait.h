#pragma once

#include "core/async/Wakeup.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

namespace tandrel::realtime {

// One pending wait of a conversation: ended by the event it waits for, failed when the
// connection goes, bounded in time by whoever awaits it. Shared, so that a waiter still holds it
// after the agent has let go of it.
class AgentWait {
public:
    AgentWait();
    ~AgentWait();

    AgentWait(const AgentWait&) = delete;
    AgentWait& operator=(const AgentWait&) = delete;

    // The first end counts; later ones are ignored.
    void complete();
    void fail(std::exception_ptr error);
    bool isPending() const { return !m_ended; }

    // Completes once ended; raises the failure, or TimeoutError with `timeoutMessage` when
    // `limit` passes first. The caller keeps the wait alive while it awaits.
    QCoro::Task<void> wait(std::chrono::milliseconds limit, std::string timeoutMessage);

private:
    std::unique_ptr<Wakeup> m_wakeup;
    std::exception_ptr m_failure;
    bool m_ended = false;
};

} // namespace tandrel::realtime
