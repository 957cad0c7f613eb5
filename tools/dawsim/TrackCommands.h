#pragma once

#include "CommandHandlerTable.h"
#include "ScriptHandlerTable.h"

namespace tandrel::dawsim {

// Registers the PTSL commands and AppleScript files that act on the track model.
void addTrackCommands(CommandHandlerTable& commands, ScriptHandlerTable& scripts);

} // namespace tandrel::dawsim
