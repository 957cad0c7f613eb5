// The application agent: two tools offered as disabled. Neither has an executor, so a call of
// either is answered "Tool not found" by the tool registry.

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"

namespace tandrel::tools {

DomainToolset applicationAgentToolset()
{
    const auto disabledTool = [](const std::string& name, const std::string& description) {
        return functionTool(name, description, {{rationaleName, rationaleProperty()}}, {});
    };
    return DomainToolset{
        instructionLines({"You are an Yox application control agent.", "You know how to:",
                          "- muteYox (currently disabled)", "- unmuteYox (currently disabled)", "", "",
                          "You will always answer with function call results."}),
        {disabledTool("muteYox", "Mute the Yox application (currently disabled)"),
         disabledTool("unmuteYox", "Unmute the Yox application (currently disabled)"), handleFallbackTool()},
        nullptr,
    };
}

} // namespace tandrel::tools
