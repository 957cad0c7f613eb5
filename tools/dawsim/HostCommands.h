#pragma once

#include "CommandHandlerTable.h"

namespace tandrel::dawsim {

// HostReadyCheck, RegisterConnection and GetTaskStatus.
void addHostCommands(CommandHandlerTable& table);

} // namespace tandrel::dawsim
