#pragma once

#include "core/account/AccountUser.h"

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// What is kept of a sign-in between runs: the refresh token, and what the screens show of the user
// so that a start can show them before the service has answered.
struct KeptSignIn {
    std::string refreshToken;
    std::optional<AccountUser> user;
};

// One JSON object, the form the token store holds.
std::string keptSignInText(const KeptSignIn& kept);
// Also reads the bare refresh token that earlier versions kept (then without a user). Nothing when
// the text holds no token.
std::optional<KeptSignIn> readKeptSignIn(std::string_view text);

} // namespace tandrel
