#pragma once

#include "core/errors/AppError.h"

namespace tandrel {

// The signed-in user's ID token could not be renewed for now (no connection, a time-out, the service
// throttling or failing): the user stays signed in, the renewal is tried again later, and requests
// that need the token fail with this error instead of being sent.
class AccountUnreachableError : public AppError {
public:
    using AppError::AppError;
};

} // namespace tandrel
