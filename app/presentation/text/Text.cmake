# The text chat: its holder, the message model and the chat views.
target_sources(tandrel_presentation PRIVATE
  text/TextState.h
  text/TextCubit.cpp text/TextCubit.h
  text/MessageList.cpp text/MessageList.h
)
# The generated QML type registration names MessageList.h without its folder.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})

set(text_qml
  text/TextScreen.qml text/ChatSection.qml text/MessageListItem.qml text/MessageInput.qml
)
foreach(file ${text_qml})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_target_qml_sources(tandrel_presentation QML_FILES ${text_qml})

# The user profile record comes from the backend client.
target_link_libraries(tandrel_presentation PUBLIC tandrel_api)
