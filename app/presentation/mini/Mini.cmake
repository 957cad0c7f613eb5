# The mini window's screen.
target_sources(tandrel_presentation PRIVATE
  mini/MiniClickGuard.cpp mini/MiniClickGuard.h
)
set(mini_qml
  mini/MiniScreen.qml mini/DesktopHeaderMini.qml mini/MiniScreenContent.qml
)
foreach(file ${mini_qml})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_target_qml_sources(tandrel_presentation QML_FILES ${mini_qml})
# The generated type registration names the QML types' headers without their folders.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
