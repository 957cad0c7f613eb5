/*
 * Checks how an account-service refusal becomes what the app shows. The server's message becomes a
 * lowercase dashed code, the mapper turns that code into an AuthError, and AuthServiceError and
 * AuthStatus render and compare the result. Every table here pins exact matches, so a near miss in
 * case, spacing or spelling must fall through: to AuthError::unknown for the mapper, and to
 * internal-error for a server message.
 */
#include "core/account/AuthServiceError.h"
#include "core/account/AuthStatus.h"
#include "core/account/FirebaseAuthErrorCodeMapper.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(FirebaseAuthErrorCodeMapper, MapsEachCodeOfTheTableExactly)
{
    // The first sixteen rows pair each known code with its AuthError. The two sides' names do not
    // always agree: invalid-credential maps to invalidLoginCredentials and wrong-password to
    // invalidPassword.
    const std::vector<std::pair<std::string, AuthError>> table{
        {"account-exists-with-different-credential", AuthError::accountExistWithDifferentCredential},
        {"code-expired", AuthError::codeExpired},
        {"credential-already-in-use", AuthError::credentialAlreadyInUse},
        {"requires-recent-login", AuthError::requiresRecentLogin},
        {"email-change-needs-verification", AuthError::emailChangeNeedsVerification},
        {"email-already-in-use", AuthError::emailAlreadyInUse},
        {"internal-error", AuthError::internalError},
        {"invalid-verification-code", AuthError::invalidVerificationCode},
        {"invalid-email", AuthError::invalidEmail},
        {"invalid-credential", AuthError::invalidLoginCredentials},
        {"wrong-password", AuthError::invalidPassword},
        {"timeout", AuthError::timeout},
        {"user-token-expired", AuthError::tokenExpired},
        {"too-many-requests", AuthError::tooManyRequests},
        {"unverified-email", AuthError::unverifiedEmail},
        {"weak-password", AuthError::weakPassword},
        // Anything else, near misses included.
        {"user-not-found", AuthError::unknown},
        {"Wrong-Password", AuthError::unknown},
        {"wrong-password ", AuthError::unknown},
        {"invalidPassword", AuthError::unknown},
        {"", AuthError::unknown},
    };
    // The mapper is used through a const object, so its call operator must be const.
    const FirebaseAuthErrorCodeMapper mapper;
    // Quoting the code in the failure message makes the empty and trailing-space rows readable
    // when one fails.
    for (const auto& [code, expected] : table)
        EXPECT_EQ(mapper(code), expected) << '"' << code << '"';
}

TEST(AuthServiceError, ServerMessagesBecomeTheAccountServicesCodes)
{
    // Only the part before " : " decides the code, as the WEAK_PASSWORD and TOO_MANY_ATTEMPTS rows
    // show. Known names are renamed, for example EMAIL_EXISTS to email-already-in-use. Anything
    // that is not a name, empty text included, becomes internal-error.
    const std::vector<std::pair<std::string, std::string>> table{
        {"EMAIL_EXISTS", "email-already-in-use"},
        {"INVALID_PASSWORD", "wrong-password"},
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
        {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled", "too-many-requests"},
        {"TOKEN_EXPIRED", "user-token-expired"},
        {"EMAIL_NOT_FOUND", "user-not-found"},
        {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
        // A code of the service's own that the table does not know keeps its name.
        {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
        // A message that is not a code leaves nothing of itself in the code.
        {"password=hunter2 was sent", "internal-error"},
        {"", "internal-error"},
    };
    for (const auto& [message, code] : table)
        EXPECT_EQ(authErrorCodeOfServerMessage(message), code) << '"' << message << '"';
}

TEST(AuthServiceError, TextNamesTheCodeOnly)
{
    const AuthServiceError error("wrong-password");
    EXPECT_EQ(error.code(), "wrong-password");
    // The text wraps the code in a fixed sentence and carries nothing else of the request.
    EXPECT_STREQ(error.what(), "The account service refused the request (wrong-password)");
}

TEST(AuthStatus, TextFormsAndEquality)
{
    // A default AuthStatusAuthorized prints emailAndPassword as its provider, and an unauthorized
    // status without an error prints null.
    EXPECT_EQ(toString(AuthStatus(AuthStatusAuthorized{})),
              "AuthStatus.authorized(authIdentityProvider: AuthIdentityProvider.emailAndPassword)");
    EXPECT_EQ(toString(AuthStatus(AuthStatusUnauthorized{})), "AuthStatus.unauthorized(error: null)");
    EXPECT_EQ(toString(AuthStatus(AuthStatusUnauthorized{AuthError::invalidPassword})),
              "AuthStatus.unauthorized(error: AuthError.invalidPassword)");

    EXPECT_EQ(AuthStatus(AuthStatusAuthorized{}), AuthStatus(AuthStatusAuthorized{}));
    EXPECT_EQ(AuthStatus(AuthStatusUnauthorized{}), AuthStatus(AuthStatusUnauthorized{}));
    // A missing error and AuthError::unknown are different values, so whether the error is present
    // counts in equality.
    EXPECT_NE(AuthStatus(AuthStatusUnauthorized{}), AuthStatus(AuthStatusUnauthorized{AuthError::unknown}));
    EXPECT_NE(AuthStatus(AuthStatusUnauthorized{AuthError::weakPassword}),
              AuthStatus(AuthStatusUnauthorized{AuthError::unknown}));
    EXPECT_NE(AuthStatus(AuthStatusAuthorized{}), AuthStatus(AuthStatusUnauthorized{}));
}

} // namespace
} // namespace tandrel
