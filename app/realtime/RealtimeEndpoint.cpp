/*
 * Resolves the realtime service origin from the environment or the build setting, then derives the
 * HTTP and WebSocket URLs from it.
 */
#include "realtime/RealtimeEndpoint.h"

#include "core/config/ServiceOrigin.h"

#ifndef TANDREL_REALTIME_BASE_URL
#define TANDREL_REALTIME_BASE_URL "https://api.openai.com"
#endif

namespace tandrel::realtime {

std::string RealtimeEndpoint::builtInBaseUrl() { return TANDREL_REALTIME_BASE_URL; }

std::string RealtimeEndpoint::checkedBaseUrl(const std::string& text)
{
    return checkedServiceOrigin(text, "Realtime base URL");
}

std::string RealtimeEndpoint::baseUrl()
{
    return serviceOriginSetting(environmentVariable, builtInBaseUrl(), "Realtime base URL");
}

std::string RealtimeEndpoint::httpsUrl() { return baseUrl() + path; }

std::string RealtimeEndpoint::webSocketUrl()
{
    const std::string base = baseUrl();
    const bool secure = base.rfind("https://", 0) == 0;
    return (secure ? "wss://" + base.substr(8) : "ws://" + base.substr(7)) + path;
}

} // namespace tandrel::realtime
