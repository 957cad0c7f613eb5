# One realtime conversation and its event dispatch, relative to app/realtime.
set(TANDREL_REALTIME_AGENT_SOURCES
  agent/AgentSettings.h
  agent/AgentWait.cpp agent/AgentWait.h
  agent/BaseAgent.cpp agent/BaseAgent.h
  agent/OpenAiMessageHandlerMixin.cpp agent/OpenAiMessageHandlerMixin.h
)
