# The debug menu's two state holders; the menu itself has no screens yet.
target_sources(tandrel_presentation PRIVATE
  debug/DebugMenuStates.h
  debug/DebugMenuAgentTesterCubit.h
  debug/DebugMenuServerSettingsCubit.h
  debug/DebugMenuCubits.cpp
)
