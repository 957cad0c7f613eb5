# The domain agents' toolsets: each agent's tools and the functions behind them.
set(TANDREL_TOOLS_TOOLSET_SOURCES
  shared/ToolArguments.h shared/ToolArguments.cpp
  track/TrackPresetSchema.h track/TrackPresetSchema.cpp track/TrackToolset.cpp
  sound/SoundToolset.cpp
  session/SessionToolset.cpp
  navigation/NavigationToolset.cpp
  transport/TransportToolset.cpp
)
