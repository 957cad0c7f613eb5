# Settings: the frame with its menu, the audio page and its holder, the device page.
target_sources(tandrel_presentation PRIVATE
  settings/SettingsAudioScreenState.h
  settings/SettingsAudioScreenCubit.cpp settings/SettingsAudioScreenCubit.h
  settings/PlatformFolderPicker.cpp settings/PlatformFolderPicker.h
)
set(settings_qml
  settings/SettingsScreen.qml settings/SettingsRouteMenuItem.qml settings/SettingsAudioScreen.qml
  settings/AudioDeviceSettingsSection.qml settings/AudioDAWSettingsSection.qml
  settings/SessionLocationPathSelectionSection.qml settings/SettingsDeviceScreen.qml
)
foreach(file ${settings_qml})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_target_qml_sources(tandrel_presentation QML_FILES ${settings_qml})
# The type registration names PlatformFolderPicker.h without its folder.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
