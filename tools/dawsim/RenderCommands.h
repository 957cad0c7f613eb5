#pragma once

#include "CommandHandlerTable.h"

namespace tandrel::dawsim {

// Bounce and mix export, as long tasks that write their file under the simulator's files
// folder, and the monitor output path.
void addRenderCommands(CommandHandlerTable& commands);

} // namespace tandrel::dawsim
