#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {

// The sign-in service as far as the backend clients need it.
class IdTokenProvider {
public:
    virtual ~IdTokenProvider() = default;

    // The signed-in user's ID token (refreshed only when asked to), or nothing when nobody is
    // signed in. Raises when there is a user but no token can be had.
    virtual QCoro::Task<std::optional<std::string>> currentUserIdToken(bool forceRefresh) = 0;
};

} // namespace tandrel
