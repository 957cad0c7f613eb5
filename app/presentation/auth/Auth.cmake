# Sign-in and sign-up: the two screens, their holders, and the browser behind an interface.
target_sources(tandrel_presentation PRIVATE
  auth/AuthStates.cpp auth/AuthStates.h
  auth/AuthCommon.cpp auth/AuthCommon.h
  auth/UrlLauncher.h
  auth/AuthLoginCubit.cpp auth/AuthLoginCubit.h
  auth/AuthSingUpCubit.cpp auth/AuthSingUpCubit.h
)
set(auth_qml
  auth/AuthLoginScreen.qml auth/AuthSingUpScreen.qml auth/AuthScreenFrame.qml auth/AuthRichText.qml
  auth/AuthDivider.qml
)
foreach(file ${auth_qml})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
qt_target_qml_sources(tandrel_presentation QML_FILES ${auth_qml})
