/*
 * Defines the sign-in status the screens observe: either authorized, or unauthorized with an
 * optional error. It also defines the error set and the tables that link each value to its name
 * and, for errors, to the account service's code.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <optional>
#include <string>
#include <variant>

namespace tandrel {

// Only one provider exists, so every authorized status carries this value.
enum class AuthIdentityProvider { emailAndPassword };

constexpr auto enumTable(AuthIdentityProvider)
{
    return std::array{EnumEntry<AuthIdentityProvider>{AuthIdentityProvider::emailAndPassword, "emailAndPassword"}};
}

// Errors reach here from service codes. A code outside the table, such as "invalid-user-token",
// becomes unknown, and the repository's refusal handling then turns that into tokenExpired.
enum class AuthError {
    accountExistWithDifferentCredential,
    codeExpired,
    credentialAlreadyInUse,
    requiresRecentLogin,
    emailChangeNeedsVerification,
    emailAlreadyInUse,
    internalError,
    invalidVerificationCode,
    invalidEmail,
    invalidLoginCredentials,
    invalidPassword,
    timeout,
    tokenExpired,
    tooManyRequests,
    unverifiedEmail,
    weakPassword,
    userDisabled,
    networkRequestFailed,
    unknown,
};

// The name, and as text the account service's error code that maps to the value.
constexpr auto enumTable(AuthError)
{
    using E = AuthError;
    // Example: a reply of "INVALID_PASSWORD : …" becomes "wrong-password" and then
    // invalidPassword; unknown has no code text of its own.
    return std::array{
        EnumEntry<E>{E::accountExistWithDifferentCredential, "accountExistWithDifferentCredential",
                     "account-exists-with-different-credential"},
        EnumEntry<E>{E::codeExpired, "codeExpired", "code-expired"},
        EnumEntry<E>{E::credentialAlreadyInUse, "credentialAlreadyInUse", "credential-already-in-use"},
        EnumEntry<E>{E::requiresRecentLogin, "requiresRecentLogin", "requires-recent-login"},
        EnumEntry<E>{E::emailChangeNeedsVerification, "emailChangeNeedsVerification",
                     "email-change-needs-verification"},
        EnumEntry<E>{E::emailAlreadyInUse, "emailAlreadyInUse", "email-already-in-use"},
        EnumEntry<E>{E::internalError, "internalError", "internal-error"},
        EnumEntry<E>{E::invalidVerificationCode, "invalidVerificationCode", "invalid-verification-code"},
        EnumEntry<E>{E::invalidEmail, "invalidEmail", "invalid-email"},
        EnumEntry<E>{E::invalidLoginCredentials, "invalidLoginCredentials", "invalid-credential"},
        EnumEntry<E>{E::invalidPassword, "invalidPassword", "wrong-password"},
        EnumEntry<E>{E::timeout, "timeout", "timeout"},
        EnumEntry<E>{E::tokenExpired, "tokenExpired", "user-token-expired"},
        EnumEntry<E>{E::tooManyRequests, "tooManyRequests", "too-many-requests"},
        EnumEntry<E>{E::unverifiedEmail, "unverifiedEmail", "unverified-email"},
        EnumEntry<E>{E::weakPassword, "weakPassword", "weak-password"},
        EnumEntry<E>{E::userDisabled, "userDisabled", "user-disabled"},
        EnumEntry<E>{E::networkRequestFailed, "networkRequestFailed", "network-request-failed"},
        EnumEntry<E>{E::unknown, "unknown"},
    };
}

// "AuthIdentityProvider.emailAndPassword", "AuthError.invalidPassword".
std::string toString(AuthIdentityProvider provider);
std::string toString(AuthError error);

struct AuthStatusAuthorized {
    AuthIdentityProvider authIdentityProvider = AuthIdentityProvider::emailAndPassword;

    // Every signed-in user is reported with the same provider: any two are the same status.
    bool operator==(const AuthStatusAuthorized&) const { return true; }
};

struct AuthStatusUnauthorized {
    // Empty for a plain signed-out state, such as at start or after the user's own sign-out; set
    // when a call failed or the service refused the sign-in.
    std::optional<AuthError> error;

    // Two unauthorized statuses are equal only when their errors match, with two empty errors
    // counting as a match.
    bool operator==(const AuthStatusUnauthorized&) const = default;
};

using AuthStatus = std::variant<AuthStatusAuthorized, AuthStatusUnauthorized>;

inline bool isAuthorized(const AuthStatus& status)
{
    return std::holds_alternative<AuthStatusAuthorized>(status);
}

// "AuthStatus.authorized(authIdentityProvider: AuthIdentityProvider.emailAndPassword)",
// "AuthStatus.unauthorized(error: null)".
std::string toString(const AuthStatus& status);

} // namespace tandrel
