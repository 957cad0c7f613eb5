/*
 * Keeps handlers in a map keyed by the numeric command id. Adding an id twice replaces the earlier
 * handler, and find returns a pointer into the map.
 */
#include "CommandHandlerTable.h"

#include <utility>

namespace tandrel::dawsim {

void CommandHandlerTable::add(PTSLC_CPP::CommandId id, CommandHandler handler)
{
    m_handlers[static_cast<std::int32_t>(id)] = std::move(handler);
}

const CommandHandler* CommandHandlerTable::find(std::int32_t commandId) const
{
    const auto it = m_handlers.find(commandId);
    return it == m_handlers.end() ? nullptr : &it->second;
}

} // namespace tandrel::dawsim
