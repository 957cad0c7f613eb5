// Placeholders for the domain toolsets that are not written yet: no built-in instructions, no
// executors, and of the tools only handleFallback where the domain offers it. A domain's own
// toolset file replaces its function here; delete the placeholder in the same change.

#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"

namespace tandrel::tools {

namespace {

DomainToolset pendingToolset(bool offersFallback)
{
    DomainToolset toolset;
    if (offersFallback)
        toolset.tools.push_back(handleFallbackTool());
    return toolset;
}

} // namespace

DomainToolset sessionAgentToolset() { return pendingToolset(true); }
DomainToolset trackAgentToolset() { return pendingToolset(true); }
DomainToolset navigationAgentToolset() { return pendingToolset(true); }
DomainToolset soundAgentToolset() { return pendingToolset(true); }
DomainToolset transportAgentToolset() { return pendingToolset(true); }

} // namespace tandrel::tools
