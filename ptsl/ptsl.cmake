# Built against our PTSL client stand-in (tools/ptslc); only the C interface is exported.
add_library(ptsl SHARED ptsl_api.cpp ptsl_api.h)
set_target_properties(ptsl PROPERTIES
  OUTPUT_NAME ptsl
  PREFIX ""
  SUFFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/ptsl.framework
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  AUTOMOC OFF
  AUTOUIC OFF)
target_include_directories(ptsl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# ptslc is defined later (tools/); the link resolves when the build is generated.
target_link_libraries(ptsl PRIVATE ptslc nlohmann_json::nlohmann_json)
# Keep the static client's symbols (and its generated protocol code) private to this library.
target_link_options(ptsl PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
tandrel_warnings(ptsl)
