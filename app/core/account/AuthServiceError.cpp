#include "AuthServiceError.h"

#include <array>
#include <cctype>
#include <utility>

namespace tandrel {

AuthServiceError::AuthServiceError(std::string code)
    : AppError("The account service refused the request (" + code + ")"), code_(std::move(code))
{
}

namespace {

// The Identity Toolkit's own codes that the account service reports under another name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> serverCodes{{
    {"EMAIL_EXISTS", "email-already-in-use"},
    {"EMAIL_NOT_FOUND", "user-not-found"},
    {"INVALID_PASSWORD", "wrong-password"},
    {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
    {"INVALID_IDP_RESPONSE", "invalid-credential"},
    {"INVALID_EMAIL", "invalid-email"},
    {"WEAK_PASSWORD", "weak-password"},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
    {"TOKEN_EXPIRED", "user-token-expired"},
    {"USER_NOT_FOUND", "user-token-expired"},
    {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
    {"INVALID_ID_TOKEN", "invalid-user-token"},
    {"USER_DISABLED", "user-disabled"},
    {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
    {"FEDERATED_USER_ID_ALREADY_LINKED", "credential-already-in-use"},
    {"NEED_CONFIRMATION", "account-exists-with-different-credential"},
    {"INVALID_CODE", "invalid-verification-code"},
    {"SESSION_EXPIRED", "code-expired"},
    {"EMAIL_CHANGE_NEEDS_VERIFICATION", "email-change-needs-verification"},
    {"UNVERIFIED_EMAIL", "unverified-email"},
}};

// The codes above that the Identity Toolkit and the Secure Token service give for a user or token
// they will no longer take (TOKEN_EXPIRED, USER_NOT_FOUND, INVALID_REFRESH_TOKEN, INVALID_ID_TOKEN,
// USER_DISABLED), and the look-up that finds no user.
constexpr std::array<std::string_view, 3> signInRefusals{"user-token-expired", "invalid-user-token", "user-disabled"};

} // namespace

bool refusesTheSignIn(std::string_view code)
{
    for (const std::string_view refusal : signInRefusals)
        if (code == refusal)
            return true;
    return false;
}

std::string authErrorCodeOfServerMessage(std::string_view message)
{
    // "WEAK_PASSWORD : Password should be at least 6 characters": the code is the first word.
    std::string_view head = message.substr(0, message.find_first_of(" :"));
    for (const auto& [server, code] : serverCodes)
        if (head == server)
            return std::string(code);
    std::string code;
    for (const char c : head) {
        // Only the code's own characters: a message that is not a code leaves nothing of itself.
        if (std::isalnum(static_cast<unsigned char>(c)))
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == '_' || c == '-')
            code += '-';
        else
            return "internal-error";
    }
    return code.empty() ? "internal-error" : code;
}

} // namespace tandrel
