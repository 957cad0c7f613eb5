# The root view: it finds the container through the provider above it; AppRoot.qml lays out the layers.
target_sources(tandrel_presentation PRIVATE
  app/AppDependencies.h
  app/TandrelApp.cpp app/TandrelApp.h
)
set_source_files_properties(app/AppRoot.qml PROPERTIES QT_RESOURCE_ALIAS AppRoot.qml)
qt_target_qml_sources(tandrel_presentation QML_FILES app/AppRoot.qml)
# The generated QML registration names the root view's header without its folder.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
