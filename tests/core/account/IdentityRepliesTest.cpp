// The readers of the account service's replies, apart from the exchange.

#include "core/account/AuthServiceError.h"
#include "core/account/IdentityToolkitClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// Each lifetime goes into both reply shapes, the sign-in one with camel-case keys and the refresh
// one with snake-case keys, and both readers must give the same result.
TEST(IdentityReplies, TokenLifetimesTheClockCanTakeAreReadOthersRefused)
{
    struct Case {
        Json lifetime;
        std::optional<std::chrono::seconds> read; // nothing: the reply is refused
    };
    // One hundred years is the largest lifetime these cases read; one second more is refused.
    const std::chrono::seconds century = std::chrono::years(100);
    // Lifetimes arrive as text or as whole numbers, and zero is read. Negatives, text with a
    // non-digit, fractions, null and values past what the clock can count all throw FormatError.
    const std::vector<Case> cases{
        {"3600", 3600s},
        {3600, 3600s},
        {"0", 0s},
        {"-1", std::nullopt},
        {-1, std::nullopt}, // a number below zero is no more a lifetime than the text is
        {Json(std::numeric_limits<std::uint64_t>::max()), std::nullopt},
        {"99999999999", std::nullopt}, // past what the clock can count from now
        {century.count(), century},
        {century.count() + 1, std::nullopt},
        {"36O0", std::nullopt},
        {3600.5, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& [lifetime, read] : cases) {
        SCOPED_TRACE(lifetime.dump());
        const Json signIn{{"localId", "uid-1"}, {"idToken", "id-1"}, {"refreshToken", "refresh-1"},
                          {"expiresIn", lifetime}};
        const Json refresh{{"user_id", "uid-1"}, {"id_token", "id-1"}, {"refresh_token", "refresh-1"},
                           {"expires_in", lifetime}};
        if (read) {
            EXPECT_EQ(readSignInReply(signIn).expiresIn, *read);
            EXPECT_EQ(readRefreshReply(refresh).expiresIn, *read);
        } else {
            EXPECT_THROW(readSignInReply(signIn), FormatError);
            EXPECT_THROW(readRefreshReply(refresh), FormatError);
        }
    }
}

TEST(IdentityReplies, ARefusalsBodyNamesItsCodeOrIsAnInternalError)
{
    // Only an error object whose message is a string names a code, and the detail after the colon
    // is dropped. A plain-string error, a non-string message, non-JSON text and an empty body all
    // become internal-error.
    const std::vector<std::pair<std::string, std::string>> table{
        {R"({"error":{"code":400,"message":"WEAK_PASSWORD : Password should be at least 6 characters"}})",
         "weak-password"},
        {R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})", "user-token-expired"},
        {R"({"error":"invalid_grant"})", "internal-error"},
        {R"({"error":{"message":17}})", "internal-error"},
        {"Bad Request", "internal-error"},
        {"", "internal-error"},
    };
    for (const auto& [body, code] : table)
        EXPECT_EQ(refusalCodeOfReplyBody(body), code) << body;
}

} // namespace
} // namespace tandrel
