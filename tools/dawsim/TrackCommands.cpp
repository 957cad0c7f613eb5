#include "TrackCommands.h"

namespace tandrel::dawsim {

void addTrackCommands(CommandHandlerTable&, ScriptHandlerTable&)
{
}

} // namespace tandrel::dawsim
