#pragma once

#include "daw/commands/Command.h"
#include "daw/values/TransportState.h"

#include <optional>

namespace tandrel {

// The commands that change the transport read its state first and run only when the change
// makes sense from there; a state that cannot be read skips them.
class TransportCommand : public Command<void> {
public:
    // Absent until preRun has read it, and after a failed read.
    const std::optional<TransportState>& transportState() const { return m_transportState; }

protected:
    using Command<void>::Command;

    QCoro::Task<void> preRun() override;
    bool shouldRun() override;

    // The state's name, for the skip messages.
    std::string stateName() const;

private:
    std::optional<TransportState> m_transportState;
};

} // namespace tandrel
