# The realtime service and the audio levels go into tandrel_realtime; the WebRTC transport is a
# library of its own, so GStreamer's headers stay out of every target that only talks WebSocket.
target_sources(tandrel_realtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioLevelDataSource.cpp ${CMAKE_CURRENT_LIST_DIR}/AudioLevelDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/AudioLevelRepositoryImpl.h
  ${CMAKE_CURRENT_LIST_DIR}/RealtimeEndpoint.cpp ${CMAKE_CURRENT_LIST_DIR}/RealtimeEndpoint.h
  ${CMAKE_CURRENT_LIST_DIR}/service/AuthToken.cpp ${CMAKE_CURRENT_LIST_DIR}/service/AuthToken.h
  ${CMAKE_CURRENT_LIST_DIR}/service/OpenAiService.h
  ${CMAKE_CURRENT_LIST_DIR}/service/OpenAIServiceImpl.cpp ${CMAKE_CURRENT_LIST_DIR}/service/OpenAIServiceImpl.h
  ${CMAKE_CURRENT_LIST_DIR}/service/ServiceTiming.cpp ${CMAKE_CURRENT_LIST_DIR}/service/ServiceTiming.h
)

# The realtime service's origin is ours to choose at build time; TANDREL_REALTIME_BASE_URL in the
# environment overrides it at run time.
set(TANDREL_REALTIME_BASE_URL "https://api.openai.com" CACHE STRING "Origin of the realtime model service")
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/RealtimeEndpoint.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TANDREL_REALTIME_BASE_URL="${TANDREL_REALTIME_BASE_URL}")

find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET GLOBAL
  gstreamer-1.0 gstreamer-sdp-1.0 gstreamer-webrtc-1.0 nice)
# The DTLS of the voice connection is OpenSSL's; we only set how it ends with the process.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

add_library(tandrel_voice STATIC
  ${CMAKE_CURRENT_LIST_DIR}/webrtc/GstSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/webrtc/GstSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/webrtc/GstAudioDevices.cpp ${CMAKE_CURRENT_LIST_DIR}/webrtc/GstAudioDevices.h
  ${CMAKE_CURRENT_LIST_DIR}/webrtc/OpusSdp.cpp ${CMAKE_CURRENT_LIST_DIR}/webrtc/OpusSdp.h
  ${CMAKE_CURRENT_LIST_DIR}/webrtc/SdpExchange.cpp ${CMAKE_CURRENT_LIST_DIR}/webrtc/SdpExchange.h
  ${CMAKE_CURRENT_LIST_DIR}/webrtc/VoiceProcessing.cpp ${CMAKE_CURRENT_LIST_DIR}/webrtc/VoiceProcessing.h
  ${CMAKE_CURRENT_LIST_DIR}/webrtc/WebRTCAgentConnector.cpp ${CMAKE_CURRENT_LIST_DIR}/webrtc/WebRTCAgentConnector.h
)
target_include_directories(tandrel_voice PUBLIC ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(tandrel_voice PUBLIC tandrel_realtime tandrel_core Qt6::Network PRIVATE PkgConfig::GST OpenSSL::Crypto)
# GLib's headers use the name "signals".
target_compile_definitions(tandrel_voice PRIVATE QT_NO_KEYWORDS GST_USE_UNSTABLE_API)
tandrel_warnings(tandrel_voice)
