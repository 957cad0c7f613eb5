/*
 * Renders sign-in providers, errors and statuses as "Type.name" text for logs.
 */
#include "AuthStatus.h"

namespace tandrel {

std::string toString(AuthIdentityProvider provider)
{
    return "AuthIdentityProvider." + std::string(enumName(provider));
}

std::string toString(AuthError error)
{
    return "AuthError." + std::string(enumName(error));
}

std::string toString(const AuthStatus& status)
{
    if (const auto* authorized = std::get_if<AuthStatusAuthorized>(&status))
        return "AuthStatus.authorized(authIdentityProvider: " + toString(authorized->authIdentityProvider) + ")";
    // With only two alternatives, anything not authorized is unauthorized.
    const auto& unauthorized = std::get<AuthStatusUnauthorized>(status);
    // A missing error prints as "null".
    return "AuthStatus.unauthorized(error: " + (unauthorized.error ? toString(*unauthorized.error) : "null") + ")";
}

} // namespace tandrel
