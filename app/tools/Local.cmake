# Local tool execution: the executor every local tool of an agent is wrapped in, and the shared
# shape of the tool functions.
set(TANDREL_TOOLS_LOCAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/local/LocalCommandTool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local/LocalCommandTool.h
  ${CMAKE_CURRENT_LIST_DIR}/local/ToolFunctionShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local/ToolFunctionShape.h
)
