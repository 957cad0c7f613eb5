# The source tree's assets/ (presets, templates, AppleScript, ...) mirrored to bin/assets beside
# the program at every build. Included from the root CMakeLists.txt it defines the target
# `tandrel_assets`; run with `cmake -P` it does the mirroring itself:
#   cmake -DSOURCE=<assets> -DDESTINATION=<bin/assets> -P TandrelAssets.cmake
# Mirroring, not just copying: a file removed from assets/ must not live on in bin/assets.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  if(NOT SOURCE OR NOT DESTINATION)
    message(FATAL_ERROR "TandrelAssets.cmake needs SOURCE and DESTINATION")
  endif()
  file(MAKE_DIRECTORY "${DESTINATION}")
  file(GLOB_RECURSE source_files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
  file(GLOB_RECURSE copied_files LIST_DIRECTORIES false RELATIVE "${DESTINATION}" "${DESTINATION}/*")
  foreach(file IN LISTS copied_files)
    if(NOT file IN_LIST source_files)
      file(REMOVE "${DESTINATION}/${file}")
    endif()
  endforeach()
  foreach(file IN LISTS source_files)
    get_filename_component(folder "${DESTINATION}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOURCE}/${file}" "${DESTINATION}/${file}" ONLY_IF_DIFFERENT)
  endforeach()
  return()
endif()

add_custom_target(tandrel_assets ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/assets -DDESTINATION=${CMAKE_BINARY_DIR}/bin/assets
          -P ${CMAKE_CURRENT_LIST_DIR}/TandrelAssets.cmake
  COMMENT "Mirroring assets/ to bin/assets"
  VERBATIM)
