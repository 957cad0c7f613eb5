# Agent configurations: the fourteen agents' table, instruction loading, the main agent and the
# greeter, the domain modules and the schema conventions shared by every tool. Relative to app/tools.
set(TANDREL_TOOLS_CONFIG_SOURCES
  configs/AgentConfigTable.cpp configs/AgentConfigTable.h
  configs/AgentInstructions.cpp configs/AgentInstructions.h
  configs/DomainAgentConfigs.cpp configs/DomainAgentConfigs.h
  configs/DomainToolsets.h
  configs/OrchestratorAgentConfig.cpp configs/OrchestratorAgentConfig.h
  configs/ToolSchema.cpp configs/ToolSchema.h
)
