/*
 * Drives the auth repository and account service against the auth emulator through AccountTestBed,
 * guarded by TANDREL_REQUIRE_AUTH_EMULATOR. Each test gets a fresh bed that has already published
 * its first status. The tests then check the published statuses, the service's user and tokens,
 * the kept token store, the chat store, and the analytics and crash-report calls, and that
 * passwords and tokens stay out of the log. existingAccount creates accounts straight through
 * IdentityToolkitClient, so the repository meets them only when it signs in. The bed's clock is
 * advanced to test token expiry, and a relay is set to refuse to test an unreachable service.
 */
#include "EmulatorTestBed.h"

#include "api/http/HttpError.h"
#include "core/account/AuthServiceError.h"
#include "authemulator/AccountRelay.h"
#include "core/account/IdentityToolkitClient.h"
#include "core/account/KeptSignIn.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using test::AccountTestBed;

class AuthEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TANDREL_REQUIRE_AUTH_EMULATOR();
        bed = std::make_unique<AccountTestBed>();
        // After start, bed->statuses holds one Unauthorized entry, as
        // StartsSignedOutWhenNothingIsKept checks.
        bed->start();
    }

    // Makes an account at the emulator behind the repository's back, then signs out of it.
    void existingAccount(const std::string& email, const std::string& password)
    {
        // Uses the bed's own settings, so the account lands in the same emulator; the tokens the
        // sign-up returns are kept nowhere.
        IdentityToolkitClient client(AccountTestBed::settings());
        test::run(client.signUp(email, password));
    }

    // Reads the last entry, so callers first wait for the status they expect with waitForStatuses.
    AuthStatus lastStatus() const { return bed->statuses.back(); }

    std::unique_ptr<AccountTestBed> bed;
};

TEST_F(AuthEmulatorTest, StartsSignedOutWhenNothingIsKept)
{
    ASSERT_EQ(bed->statuses.size(), 1u);
    EXPECT_EQ(bed->statuses[0], AuthStatus(AuthStatusUnauthorized{}));
}

TEST_F(AuthEmulatorTest, CreateAccountSetsTheDisplayNameAndPublishesAuthorized)
{
    test::LogCapture log;
    test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));

    // Two statuses: the initial Unauthorized and then Authorized.
    ASSERT_TRUE(bed->waitForStatuses(2));
    EXPECT_EQ(lastStatus(), AuthStatus(AuthStatusAuthorized{}));
    ASSERT_TRUE(bed->account->currentUser());
    EXPECT_EQ(bed->account->currentUser()->displayName, "Ada Lovelace");

    // The emulator itself holds the name, as a fresh look-up of the signed-in user shows.
    IdentityToolkitClient client(AccountTestBed::settings());
    // false takes the current ID token without forcing a refresh.
    const std::string idToken = *test::run(bed->account->currentUserIdToken(false));
    const AccountProfile profile = test::run(client.lookup(idToken));
    EXPECT_EQ(profile.displayName, "Ada Lovelace");
    EXPECT_EQ(profile.email, "ada@example.com");

    const std::string uid = bed->account->currentUser()->uid;
    // The crash reporter and analytics are updated after the status, so both are waited for.
    EXPECT_TRUE(test::waitUntil([&] { return !bed->crashReporter.users.empty(); }));
    EXPECT_EQ(bed->crashReporter.users.back(), (CrashReportUser{uid, "ada@example.com"}));
    EXPECT_TRUE(test::waitUntil([&] { return bed->analyticsCalls->called("setUserId " + uid); }));
    EXPECT_TRUE(bed->analyticsCalls->called("logSignUp password"));
    // Neither the password nor the ID token may appear in any captured log line.
    EXPECT_FALSE(log.contains("s3cret-pass"));
    EXPECT_FALSE(log.contains(idToken));
}

struct RefusalCase {
    const char* name;
    bool accountExists;
    const char* email;
    const char* password;
    // Chooses createAccount over signInWithEmail.
    bool create;
    AuthError expected;
};

class AuthRefusalTest : public AuthEmulatorTest, public ::testing::WithParamInterface<RefusalCase> {};

// The emulator's refusals, through the REST messages, to the error the screens show.
TEST_P(AuthRefusalTest, PublishesUnauthorizedWithTheMappedError)
{
    const RefusalCase& c = GetParam();
    if (c.accountExists)
        existingAccount("grace@example.com", "right-pass-1");
    test::LogCapture log;

    if (c.create)
        test::run(bed->auth->createAccount(c.email, "Grace", "Hopper", c.password));
    else
        test::run(bed->auth->signInWithEmail(c.email, c.password));

    ASSERT_TRUE(bed->waitForStatuses(2));
    EXPECT_EQ(lastStatus(), AuthStatus(AuthStatusUnauthorized{c.expected})) << toString(lastStatus());
    EXPECT_FALSE(bed->account->currentUser());
    // The same "Create account error" line is logged once on both paths, sign-in included.
    EXPECT_EQ(log.countLinesStartingWith("Create account error"), 1);
    EXPECT_FALSE(log.contains(c.password));
    // A refused attempt must log neither a login nor a sign-up.
    for (const auto& call : bed->analyticsCalls->calls)
        EXPECT_TRUE(call.rfind("logLogin", 0) != 0 && call.rfind("logSignUp", 0) != 0) << call;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, AuthRefusalTest,
    ::testing::Values(
        RefusalCase{"WrongPassword", true, "grace@example.com", "wrong-pass-1", false, AuthError::invalidPassword},
        // The emulator says EMAIL_NOT_FOUND, the account service "user-not-found": not in the table.
        RefusalCase{"UnknownEmail", false, "nobody@example.com", "any-pass-1", false, AuthError::unknown},
        RefusalCase{"BadEmail", false, "not-an-email", "any-pass-1", false, AuthError::invalidEmail},
        RefusalCase{"WeakPassword", false, "weak@example.com", "abc", true, AuthError::weakPassword},
        RefusalCase{"EmailInUse", true, "grace@example.com", "other-pass-1", true, AuthError::emailAlreadyInUse}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthEmulatorTest, SignInWithEmailLogsTheLogin)
{
    existingAccount("alan@example.com", "turing-pass");
    test::run(bed->auth->signInWithEmail("alan@example.com", "turing-pass"));
    ASSERT_TRUE(bed->waitForStatuses(2));
    EXPECT_EQ(lastStatus(), AuthStatus(AuthStatusAuthorized{}));
    EXPECT_TRUE(bed->analyticsCalls->called("logLogin password"));
}

TEST_F(AuthEmulatorTest, AServiceOutOfReachShowsOneLineAndKeepsTheChatStore)
{
    // Nothing listens on the account service's address: the exchange fails, no refusal comes.
    authemulator::AccountRelay relay(test::authEmulator()->port());
    // The relay is set to refuse, so each exchange fails outright.
    relay.refuse();
    AccountSettings settings = AccountSettings::emulator(relay.hostAndPort(), "fake-api-key");
    settings.requestTimeout = 5s;
    // No token store is given, so nothing can be kept or cleared.
    AccountService unreachable(settings, nullptr);
    AuthRepositoryImpl auth(FirebaseAuthErrorCodeMapper{}, bed->analytics, *bed->store.database, unreachable,
                            bed->google, bed->crashReporter);
    test::run(test::awaited(bed->store.database->insert<db::MessageTable>(test::messageRow("m1", 100))));
    std::vector<AuthStatus> statuses;
    Subscription subscription = auth.statusStream().listen([&](const AuthStatus& s) { statuses.push_back(s); });
    test::LogCapture log;

    // Neither call throws. Each failure is published as a status instead.
    test::run(auth.signInWithEmail("ada@example.com", "s3cret-pass"));
    test::run(auth.createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
    // Lets queued status deliveries reach the listener before they are compared.
    test::processEvents();

    const std::vector<AuthStatus> expected{AuthStatusUnauthorized{AuthError::networkRequestFailed},
                                           AuthStatusUnauthorized{AuthError::networkRequestFailed}};
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(log.countLinesStartingWith("Unknown create account error"), 2);
    EXPECT_FALSE(log.contains("s3cret-pass"));
    // A network failure is not a sign-out, so the stored message stays.
    EXPECT_EQ(bed->storedMessages(), 1u);
}

TEST_F(AuthEmulatorTest, SignOutPublishesTwiceAndEmptiesTheChatStore)
{
    test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
    ASSERT_TRUE(bed->waitForStatuses(2));
    test::run(test::awaited(bed->store.database->insert<db::MessageTable>(test::messageRow("m1", 100))));
    ASSERT_EQ(bed->storedMessages(), 1u);
    // Counting from here keeps the checks valid however many statuses came before.
    const std::size_t before = bed->statuses.size();

    test::run(bed->auth->signOut());

    // A sign-out publishes Unauthorized twice, both without an error.
    ASSERT_TRUE(bed->waitForStatuses(before + 2));
    EXPECT_EQ(bed->statuses[before], AuthStatus(AuthStatusUnauthorized{}));
    EXPECT_EQ(bed->statuses[before + 1], AuthStatus(AuthStatusUnauthorized{}));
    EXPECT_TRUE(test::waitUntil([&] { return bed->storedMessages() == 0; }));
    // The crash reporter's user is reset to an empty CrashReportUser.
    EXPECT_EQ(bed->crashReporter.users.back(), CrashReportUser{});
    EXPECT_FALSE(test::run(bed->tokens->read()));
    // After sign-out no ID token is available even without a forced refresh.
    EXPECT_FALSE(test::run(bed->account->currentUserIdToken(false)));
}

TEST_F(AuthEmulatorTest, ALateListenerGetsTheCurrentStatus)
{
    test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
    ASSERT_TRUE(bed->waitForStatuses(2));

    std::vector<AuthStatus> late;
    Subscription subscription = bed->auth->statusStream().listen([&](const AuthStatus& s) { late.push_back(s); });
    ASSERT_TRUE(test::waitUntil([&] { return !late.empty(); }));
    // A new listener gets exactly the current status, not the history before it.
    EXPECT_EQ(late, std::vector<AuthStatus>{AuthStatusAuthorized{}});
}

TEST_F(AuthEmulatorTest, GoogleSignInIsPublishedAsEmailAndPassword)
{
    bed->google.idToken = test::fakeGoogleIdToken("g-1", "grace@example.com", "Grace Hopper");
    test::run(bed->auth->signInWithGoogle());

    ASSERT_TRUE(bed->waitForStatuses(2));
    // A Google sign-in is published with the emailAndPassword provider, while analytics still
    // records it as google.
    EXPECT_EQ(lastStatus(), AuthStatus(AuthStatusAuthorized{AuthIdentityProvider::emailAndPassword}));
    EXPECT_EQ(bed->account->currentUser()->email, "grace@example.com");
    EXPECT_TRUE(bed->analyticsCalls->called("logLogin google"));
}

TEST_F(AuthEmulatorTest, AFailedGoogleFlowReachesTheCallerAndLeavesTheStatus)
{
    // Without an ID token the Google flow fails; the AppError reaches the caller and no status is
    // added.
    bed->google.idToken.reset();
    EXPECT_THROW(test::run(bed->auth->signInWithGoogle()), AppError);
    test::processEvents();
    EXPECT_EQ(bed->statuses.size(), 1u);
}

TEST_F(AuthEmulatorTest, BackendRequestsCarryTheEmulatorsTokenRefreshedOnceWhenExpired)
{
    test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
    ASSERT_TRUE(bed->waitForStatuses(2));
    std::vector<std::string> newTokens;
    // Counts each new ID token the service publishes, to show how many refreshes happened.
    Subscription tokens = bed->account->idTokenChanges().listen([&](const std::string& t) { newTokens.push_back(t); });
    IdentityToolkitClient client(AccountTestBed::settings());
    const std::string uid = bed->account->currentUser()->uid;

    test::run(bed->api->getUserProfile());
    const auto first = bed->backend.requests().back().header("Authorization");
    ASSERT_TRUE(first && first->rfind("Bearer ", 0) == 0);
    // substr(7) drops the seven characters of "Bearer ", leaving the ID token.
    const std::string firstToken = first->substr(7);
    EXPECT_EQ(test::run(client.lookup(firstToken)).uid, uid);

    // 50 minutes on, the token (an hour's) is still used as it is.
    bed->clock.advance(std::chrono::minutes(50));
    // At 50 minutes the hour-long token is sent unchanged, with no refresh.
    test::run(bed->api->getUserProfile());
    EXPECT_EQ(bed->backend.requests().back().header("Authorization"), "Bearer " + firstToken);
    bed->backend.clearRequests();

    // 56 minutes on, it is about to expire: two requests at once ask for one refresh.
    bed->clock.advance(std::chrono::minutes(6));
    // Both requests are started before either is run, so both wait on a single refresh, shown by
    // newTokens holding one entry.
    auto a = bed->api->getUserProfile();
    auto b = bed->api->getUserProfile();
    test::run(std::move(a));
    test::run(std::move(b));
    ASSERT_TRUE(test::waitUntil([&] { return newTokens.size() == 1; }));
    // Flushes events again, so that a second refresh arriving late would be counted.
    test::processEvents();
    EXPECT_EQ(newTokens.size(), 1u);

    const auto& requests = bed->backend.requests();
    // Two requests, because the list was cleared after the 50-minute check.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + newTokens[0]);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + newTokens[0]);
    EXPECT_EQ(test::run(client.lookup(newTokens[0])).uid, uid);
}

TEST_F(AuthEmulatorTest, ARefusedRefreshSignsOutInsteadOfSendingTheExpiredToken)
{
    test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
    ASSERT_TRUE(bed->waitForStatuses(2));
    test::run(test::awaited(bed->store.database->insert<db::MessageTable>(test::messageRow("m1", 100))));
    const std::string refreshToken = readKeptSignIn(*test::run(bed->tokens->read()))->refreshToken;
    // With the accounts wiped and an hour passed, the token has expired and the emulator refuses
    // its refresh.
    test::authEmulator()->wipeAccounts();
    bed->clock.advance(std::chrono::hours(1));
    const std::size_t before = bed->statuses.size();
    test::LogCapture log;

    // The request fails before it is sent, as the empty backend request list confirms.
    EXPECT_THROW(test::run(bed->api->getUserProfile()), AuthenticationError);

    EXPECT_TRUE(bed->backend.requests().empty());
    ASSERT_TRUE(bed->waitForStatuses(before + 1));
    // The account is gone: the screen says that the sign-in has ended.
    EXPECT_EQ(bed->statuses.back(), AuthStatus(AuthStatusUnauthorized{AuthError::tokenExpired}));
    EXPECT_FALSE(bed->account->currentUser());
    EXPECT_FALSE(test::run(bed->tokens->read()));
    EXPECT_TRUE(test::waitUntil([&] { return bed->storedMessages() == 0; }));
    // Even the refused refresh token must not reach the log.
    EXPECT_FALSE(log.contains(refreshToken));
    // Signed out now: later requests go without a token rather than with a dead one.
    test::run(bed->api->getUserProfile());
    // After the sign-out, the request goes out with no Authorization header.
    EXPECT_FALSE(bed->backend.requests().back().header("Authorization"));
}

TEST_F(AuthEmulatorTest, TheKeptRefreshTokenRestoresTheUserAtTheNextStart)
{
    test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
    ASSERT_TRUE(bed->waitForStatuses(2));
    const std::string uid = bed->account->currentUser()->uid;

    // A second service on the same token store stands for the next start of the program.
    AccountService next(AccountTestBed::settings(), bed->tokens);
    std::vector<std::optional<AccountUser>> states;
    Subscription subscription = next.authStateChanges().listen([&](const auto& user) { states.push_back(user); });
    test::run(next.start());

    ASSERT_TRUE(test::waitUntil([&] { return !states.empty(); }));
    ASSERT_TRUE(states[0]);
    // The restored user matches the uid, e-mail and display name of the account created above.
    EXPECT_EQ(*states[0], (AccountUser{uid, "ada@example.com", "Ada Lovelace"}));
}

} // namespace
} // namespace tandrel
