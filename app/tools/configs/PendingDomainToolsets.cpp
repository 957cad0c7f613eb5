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

DomainToolset midiAgentToolset() { return pendingToolset(true); }
DomainToolset routingAgentToolset() { return pendingToolset(true); }
DomainToolset pluginAgentToolset() { return pendingToolset(true); }
DomainToolset viewAgentToolset() { return pendingToolset(false); }
DomainToolset editingAgentToolset() { return pendingToolset(false); }
DomainToolset importExportAgentToolset() { return pendingToolset(false); }
DomainToolset applicationAgentToolset() { return pendingToolset(true); }

} // namespace tandrel::tools
