#pragma once

#include "core/errors/AppError.h"

#include <string>
#include <string_view>

namespace tandrel {

// The account service refused a request; `code` is its error code in the form the sign-in error
// table uses ("wrong-password"). The text names the code only, never what was sent.
class AuthServiceError : public AppError {
public:
    explicit AuthServiceError(std::string code);

    const std::string& code() const { return code_; }

private:
    std::string code_;
};

// The Identity Toolkit's error message ("WEAK_PASSWORD : Password should be …") as an error code
// ("weak-password"). Messages without a code of their own become the message's first word in lower
// case with dashes ("SOME_NEW_ERROR" → "some-new-error").
std::string authErrorCodeOfServerMessage(std::string_view message);

// Whether the code is the service's definite refusal of the signed-in user or of their tokens
// (disabled, deleted, token expired or revoked): only these end a kept sign-in. Every other failure
// (throttling, a proxy's page, an outage) passes, and the sign-in is tried again.
bool refusesTheSignIn(std::string_view code);

} // namespace tandrel
