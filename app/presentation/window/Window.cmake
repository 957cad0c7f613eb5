# Window modes: the window-mode holder, the handler that binds it, and the window repository on
# the application's QQuickWindow.
target_sources(tandrel_presentation PRIVATE
  window/MiniDisplayMode.h
  window/DesktopWindowManagerState.cpp window/DesktopWindowManagerState.h
  window/DesktopWindowManagerEffect.cpp window/DesktopWindowManagerEffect.h
  window/DesktopWindowManagerCubit.cpp window/DesktopWindowManagerCubit.h
  window/PreventFromResizeClickController.cpp window/PreventFromResizeClickController.h
  window/WindowManagerController.cpp window/WindowManagerController.h
  window/DesktopWindowListener.cpp window/DesktopWindowListener.h
  window/DesktopWindowManagerHandler.cpp window/DesktopWindowManagerHandler.h
  window/DesktopWindowManagerRepository.cpp window/DesktopWindowManagerRepository.h
)
# The generated QML registration names the handler's header without its folder.
target_include_directories(tandrel_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tandrel_presentation PUBLIC tandrel_agents)

# Taking the focus away from the window needs the X connection itself.
target_link_libraries(tandrel_presentation PRIVATE tandrel_xcb)
