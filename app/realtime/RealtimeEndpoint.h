#pragma once

#include <optional>
#include <string>

namespace tandrel::realtime {

// Where the realtime model service lives: the environment variable TANDREL_REALTIME_BASE_URL
// when set, else the build setting. Tests and the loopback voice peer point it at 127.0.0.1.
class RealtimeEndpoint {
public:
    static constexpr const char* environmentVariable = "TANDREL_REALTIME_BASE_URL";
    static constexpr const char* path = "/v1/realtime";

    // An origin: "https://host[:port]" (http only for loopback addresses), without path, query,
    // fragment or credentials. Raises ArgumentError otherwise.
    static std::string checkedBaseUrl(const std::string& text);

    static std::string baseUrl();
    // The voice endpoint (SDP exchange): the base with the path.
    static std::string httpsUrl();
    // The text endpoint: the same host over ws/wss, with the path.
    static std::string webSocketUrl();

    // The build setting.
    static std::string builtInBaseUrl();
};

} // namespace tandrel::realtime
