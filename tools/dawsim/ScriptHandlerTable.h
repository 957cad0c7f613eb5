#pragma once

#include "HostState.h"
#include "ScriptAnswer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tandrel::dawsim {

using ScriptHandler = std::function<ScriptAnswer(const std::vector<std::string>& args, HostState&)>;

// AppleScript name (its file name, as its marker line gives it) → handler.
class ScriptHandlerTable {
public:
    void add(std::string name, ScriptHandler handler);
    // Runs the named script's handler; a script nobody knows fails with "unknown script".
    ScriptAnswer run(const std::string& name, const std::vector<std::string>& args,
                     HostState& state) const;

private:
    std::map<std::string, ScriptHandler> m_handlers;
};

} // namespace tandrel::dawsim
