# The domain agents' toolsets: each agent's tools, instructions and tool functions. Relative to
# app/tools.
set(TANDREL_TOOLS_TOOLSET_SOURCES
  track/TrackPresetSchema.h track/TrackPresetSchema.cpp track/TrackToolset.cpp
  sound/SoundToolset.cpp
  session/SessionToolset.cpp
  navigation/NavigationToolset.cpp
  transport/TransportToolset.cpp
  common/ToolsetSupport.cpp common/ToolsetSupport.h
  editing/EditingToolset.cpp editing/EditingToolset.h
  routing/RoutingToolset.cpp routing/RoutingToolset.h
  plugin/PluginToolset.cpp plugin/PluginToolset.h
  midi/MidiToolset.cpp midi/MidiToolset.h
  view/ViewToolset.cpp view/ViewToolset.h
  application/ApplicationToolset.cpp
  importexport/ImportExportToolset.cpp importexport/ImportExportToolset.h
)
