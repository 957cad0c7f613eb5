# The voice agent's holder, the talk screen and the voice rings.
target_sources(tandrel_presentation PRIVATE
  talk/YoxAgentState.cpp talk/YoxAgentState.h
  talk/YoxAgentCubit.cpp talk/YoxAgentCubit.h
  talk/MorphState.cpp talk/MorphState.h
  talk/VoiceLevels.cpp talk/VoiceLevels.h
)
set(talk_qml
  talk/YoxAgentWrapperWidget.qml talk/TalkScreen.qml talk/MorphWidgetWrapper.qml
  talk/MorphRingsContainer.qml talk/AnimatedYoxRings.qml talk/AnimatedRing.qml
)
foreach(file ${talk_qml})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_target_qml_sources(tandrel_presentation QML_FILES ${talk_qml})
# The generated type registration names the QML types' headers without their folders.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
