# The desktop shell: its holder, the frame with header and drawer, and the two placeholder pages.
target_sources(tandrel_presentation PRIVATE
  desktop/DesktopState.h
  desktop/DesktopCubit.cpp desktop/DesktopCubit.h
)

set(desktop_qml
  desktop/DesktopScreen.qml desktop/DesktopHeader.qml desktop/DesktopLogoWidget.qml desktop/ProfileDropdown.qml
  desktop/DesktopDrawer.qml desktop/DrawerTile.qml desktop/HistoryScreen.qml desktop/NewsScreen.qml
)
foreach(file ${desktop_qml})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_target_qml_sources(tandrel_presentation QML_FILES ${desktop_qml})


# The user profile record comes from the backend client.
target_link_libraries(tandrel_presentation PUBLIC tandrel_api)
