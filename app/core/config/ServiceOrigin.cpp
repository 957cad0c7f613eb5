/*
 * Validates the base URLs of backend services and reduces each to a bare origin.
 * checkedServiceOrigin parses strictly, rejects anything but an absolute http(s) URL without
 * credentials, query, fragment or a path other than "/", and rebuilds the text from scheme, host
 * and port alone. serviceOriginSetting picks the environment variable over the build setting and
 * runs the same check on either.
 */
#include "core/config/ServiceOrigin.h"

#include "core/errors/AppError.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdlib>

namespace tandrel {

std::string checkedServiceOrigin(const std::string& text, const std::string& what)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // Declared as returning std::string so each check can be written "return fail(...)", although
    // the lambda always throws.
    const auto fail = [&text, &what](const std::string& why) -> std::string {
        throw ArgumentError(what + " \"" + text + "\": " + why);
    };
    if (!url.isValid() || url.host().isEmpty())
        return fail("not an absolute URL");
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return fail("the scheme must be https");
    // Plain HTTP would carry tokens in the clear: only for a peer on this machine.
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

std::string serviceOriginSetting(const char* environmentVariable, const std::string& builtIn, const std::string& what)
{
    // An empty variable counts as unset, so the build setting is used.
    if (const char* value = std::getenv(environmentVariable); value && *value)
        return checkedServiceOrigin(value, what);
    return checkedServiceOrigin(builtIn, what);
}

} // namespace tandrel
