#pragma once

#include "agents/records/AgentRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::tools {

// What one domain contributes to its agent's configuration. Instruction loading, the table row
// and the record are common to all domains (DomainAgentConfigs); only this part differs.
struct DomainToolset {
    // Used when the user has placed no instruction file of their own.
    std::string builtInInstructions;
    // In the order the model is shown them; handleFallback, where offered, among them.
    std::vector<agents::AgentTool> tools;
    // Tool name to executor, each bound to the facade the configuration is built with.
    // handleFallback never has one.
    std::function<std::map<std::string, agents::ToolExecutor>(std::shared_ptr<DAWFacade>)> makeExecutors;
};

// One function per domain, each defined by that domain's toolset file.
DomainToolset sessionAgentToolset();
DomainToolset trackAgentToolset();
DomainToolset midiAgentToolset();
DomainToolset navigationAgentToolset();
DomainToolset routingAgentToolset();
DomainToolset soundAgentToolset();
DomainToolset pluginAgentToolset();
DomainToolset transportAgentToolset();
DomainToolset viewAgentToolset();
DomainToolset editingAgentToolset();
DomainToolset importExportAgentToolset();
DomainToolset applicationAgentToolset();

} // namespace tandrel::tools
