#pragma once

#include "CommandRequest.h"
#include "HostState.h"
#include "SimAnswer.h"

#include "ptslc/CommandId.h"

#include <cstdint>
#include <functional>
#include <map>

namespace tandrel::dawsim {

using CommandHandler = std::function<SimAnswer(const CommandRequest&, HostState&)>;

// Command id → handler. Each group of commands registers itself (see HostCommands.h).
class CommandHandlerTable {
public:
    void add(PTSLC_CPP::CommandId id, CommandHandler handler);
    // Null when no handler knows the id.
    const CommandHandler* find(std::int32_t commandId) const;

private:
    std::map<std::int32_t, CommandHandler> m_handlers;
};

} // namespace tandrel::dawsim
