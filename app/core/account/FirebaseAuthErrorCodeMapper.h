#pragma once

#include "core/account/AuthStatus.h"

#include <string>
#include <string_view>

namespace tandrel {

// The account service's error code ("wrong-password") as the sign-in error the screens show.
// Codes are compared exactly; anything not in the table is `unknown`.
class FirebaseAuthErrorCodeMapper {
public:
    AuthError operator()(std::string_view code) const;
};

} // namespace tandrel
