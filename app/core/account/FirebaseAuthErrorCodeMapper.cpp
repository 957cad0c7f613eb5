/*
 * Looks a service error code up in AuthError's table, defaulting to unknown.
 */
#include "FirebaseAuthErrorCodeMapper.h"

namespace tandrel {

AuthError FirebaseAuthErrorCodeMapper::operator()(std::string_view code) const
{
    if (auto error = enumFromText<AuthError>(code))
        return *error;
    return AuthError::unknown;
}

} // namespace tandrel
