#pragma once

#include "api/http/HttpClient.h"
#include "core/account/AccountSettings.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The tokens and the user that a sign-in or a refresh gives.
struct AccountTokens {
    std::string uid;
    std::string idToken;
    std::string refreshToken;
    std::chrono::seconds expiresIn{0};
    std::optional<std::string> email;
    std::optional<std::string> displayName;
};

struct AccountProfile {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
};

// The readers of the services' JSON replies, as the calls below use them. A reply they cannot use
// raises FormatError; a look-up without a user raises AuthServiceError("user-token-expired").
AccountTokens readSignInReply(const Json& reply);
AccountTokens readRefreshReply(const Json& reply);
AccountProfile readLookupReply(const Json& reply);
// Nothing when the update issued no new tokens.
std::optional<AccountTokens> readUpdateReply(const Json& reply);
// The error code of a refusal's body ({"error": {"message": "CODE : detail"}}); "internal-error"
// when the body names none.
std::string refusalCodeOfReplyBody(std::string_view body);
// The same, but nothing when a 4xx body is not the service's own refusal ({"error": {…}}), only a
// page of something in between.
std::optional<std::string> refusalCodeIfRefusal(std::string_view body);

// The Identity Toolkit and Secure Token REST calls the sign-in needs. A refusal raises
// AuthServiceError with the mapped code; a failed exchange raises the HTTP client's error. Nothing
// is logged here: requests and replies carry passwords and tokens.
class IdentityToolkitClient {
public:
    explicit IdentityToolkitClient(const AccountSettings& settings);

    QCoro::Task<AccountTokens> signUp(std::string email, std::string password);
    QCoro::Task<AccountTokens> signInWithPassword(std::string email, std::string password);
    // Signs in with a Google ID token (the account is made on first use).
    QCoro::Task<AccountTokens> signInWithGoogleIdToken(std::string googleIdToken);
    QCoro::Task<AccountProfile> lookup(std::string idToken);
    // Gives the new tokens when the service issues them.
    QCoro::Task<std::optional<AccountTokens>> updateDisplayName(std::string idToken, std::string displayName);
    QCoro::Task<AccountTokens> refresh(std::string refreshToken);

private:
    QCoro::Task<Json> post(HttpClient& client, const char* path, Json body);

    std::string apiKey_;
    HttpClient identity_;
    HttpClient secureToken_;
};

} // namespace tandrel
