/*
 * Maps script names to handlers; run looks a name up and calls its handler with the arguments and
 * the host state.
 */
#include "ScriptHandlerTable.h"

#include <utility>

namespace tandrel::dawsim {

void ScriptHandlerTable::add(std::string name, ScriptHandler handler)
{
    // Adding a name already present replaces its handler.
    m_handlers[std::move(name)] = std::move(handler);
}

ScriptAnswer ScriptHandlerTable::run(const std::string& name, const std::vector<std::string>& args,
                                     HostState& state) const
{
    const auto it = m_handlers.find(name);
    if (it == m_handlers.end())
        return {1, {}, "unknown script: " + name + "\n", 0};
    return it->second(args, state);
}

} // namespace tandrel::dawsim
