#include "SessionCommands.h"

namespace tandrel::dawsim {

void addSessionCommands(CommandHandlerTable&, ScriptHandlerTable&)
{
}

} // namespace tandrel::dawsim
