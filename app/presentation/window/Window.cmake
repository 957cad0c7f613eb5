# Sources of this area: target_sources(tandrel_presentation PRIVATE ...) and
# qt_target_qml_sources(tandrel_presentation QML_FILES ...) with each file aliased to its name.
