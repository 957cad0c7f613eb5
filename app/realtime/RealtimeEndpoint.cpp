#include "realtime/RealtimeEndpoint.h"

#include "core/errors/AppError.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdlib>

#ifndef TANDREL_REALTIME_BASE_URL
#define TANDREL_REALTIME_BASE_URL "https://api.openai.com"
#endif

namespace tandrel::realtime {

std::string RealtimeEndpoint::builtInBaseUrl() { return TANDREL_REALTIME_BASE_URL; }

std::string RealtimeEndpoint::checkedBaseUrl(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const auto fail = [&text](const std::string& why) -> std::string {
        throw ArgumentError("Realtime base URL \"" + text + "\": " + why);
    };
    if (!url.isValid() || url.host().isEmpty())
        return fail("not an absolute URL");
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return fail("the scheme must be https");
    // Plain HTTP would carry the client secret in the clear: only for a peer on this machine.
    if (url.scheme() == QLatin1String("http") && !QHostAddress(url.host()).isLoopback())
        return fail("http is only for loopback addresses");
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || (!url.path().isEmpty() && url.path() != "/"))
        return fail("only scheme, host and port are allowed");
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin.toString().toStdString();
}

std::string RealtimeEndpoint::baseUrl()
{
    if (const char* value = std::getenv(environmentVariable); value && *value)
        return checkedBaseUrl(value);
    return checkedBaseUrl(builtInBaseUrl());
}

std::string RealtimeEndpoint::httpsUrl() { return baseUrl() + path; }

std::string RealtimeEndpoint::webSocketUrl()
{
    const std::string base = baseUrl();
    const bool secure = base.rfind("https://", 0) == 0;
    return (secure ? "wss://" + base.substr(8) : "ws://" + base.substr(7)) + path;
}

} // namespace tandrel::realtime
