# The transports of a realtime conversation, relative to app/realtime.
set(TANDREL_REALTIME_CONNECTOR_SOURCES
  connector/AgentConnector.h
  connector/WebSocketAgentConnector.cpp connector/WebSocketAgentConnector.h
)
