#pragma once

#include "agents/memory/SessionMemory.h"
#include "agents/memory/SessionStateBound.h"

#include "core/streams/ReplayStream.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <memory>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {

// Keeps the voice conversation's compact memory, replaying the current one to new listeners, and
// builds the per-turn session-state payload from it.
class OptimizedSessionMemoryProvider {
public:
    // The payload's text stays within `maxStateBytes` (long lists of the state are cut).
    explicit OptimizedSessionMemoryProvider(std::shared_ptr<DAWFacade> facade,
                                            OptimizedSessionMemory initial = {},
                                            std::size_t maxStateBytes = kSessionStateMaxBytes);

    // The session-changing tools empty the interactions; any other entry goes in front.
    void addCommand(CommandHistoryEntry entry);
    // Keeps the interactions.
    void updateSessionId(std::string sessionId);
    // The newest interactions with a fresh snapshot of the DAW session.
    QCoro::Task<SessionUpdatePayload> createUpdatePayload();

    OptimizedSessionMemory current() const;
    ReplayStream<OptimizedSessionMemory>& stream() { return m_memory; }

private:
    void logMemorySize(const std::string& label, std::size_t chars, const std::string& details) const;

    std::shared_ptr<DAWFacade> m_facade;
    ReplayStream<OptimizedSessionMemory> m_memory;
    std::size_t m_maxStateBytes;
};

} // namespace tandrel::agents
