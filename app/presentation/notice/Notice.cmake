# The window's notice line: its holder and the banner the root view shows.
target_sources(tandrel_presentation PRIVATE
  notice/NoticeLineHolder.cpp notice/NoticeLineHolder.h
)
set_source_files_properties(notice/NoticeBanner.qml PROPERTIES QT_RESOURCE_ALIAS NoticeBanner.qml)
qt_target_qml_sources(tandrel_presentation QML_FILES notice/NoticeBanner.qml)
# The generated type registration names the holder's header without its folder.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
