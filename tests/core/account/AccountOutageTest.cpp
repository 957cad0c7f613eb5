#include "EmulatorTestBed.h"
#include "StartWatchdog.h"

#include "api/interceptor/AuthInterceptor.h"
#include "authemulator/AccountRelay.h"
#include "core/account/KeptSignIn.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using authemulator::AccountRelay;
using test::AccountTestBed;

// The program's next start, with the sign-in of the last run kept and one message in the chat
// store, and the account service reached through a relay the test switches.
class AccountOutageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TANDREL_REQUIRE_AUTH_EMULATOR();
        bed = std::make_unique<AccountTestBed>();
        bed->start();
        test::run(bed->auth->createAccount("ada@example.com", "Ada", "Lovelace", "s3cret-pass"));
        ASSERT_TRUE(bed->waitForStatuses(2));
        uid = bed->account->currentUser()->uid;
        test::run(test::awaited(bed->store.database->insert<db::MessageTable>(test::messageRow("m1", 100))));
        relay = std::make_unique<AccountRelay>(test::authEmulator()->port());
    }

    // What the container does at start, against the relay: the account service, the repository over
    // the same chat store and kept sign-in, and a backend client whose requests need the token.
    void startAgain(std::chrono::milliseconds requestTimeout = 1s)
    {
        AccountSettings settings = AccountSettings::emulator(relay->hostAndPort(), "fake-api-key");
        settings.requestTimeout = requestTimeout;
        settings.startBound = 1s;
        settings.renewalRetryDelay = 200ms;
        settings.renewalRetryDelayMost = 400ms;
        account = std::make_shared<AccountService>(settings, bed->tokens);
        auth = std::make_unique<AuthRepositoryImpl>(FirebaseAuthErrorCodeMapper{}, bed->analytics,
                                                    *bed->store.database, *account, bed->google, bed->crashReporter);
        statuses.clear();
        subscription = auth->statusStream().listen([this](const AuthStatus& s) { statuses.push_back(s); });
        HttpClientOptions options;
        options.baseUrl = bed->backend.baseUrl();
        options.defaultHeaders = {{"Content-Type", "application/json"}};
        client = std::make_unique<HttpClient>(
            options, std::vector<std::shared_ptr<HttpInterceptor>>{std::make_shared<AuthInterceptor>(account)});
        api = std::make_unique<YoxApiImpl>(*client);
        ASSERT_TRUE(test::startEndsWithinItsBound(account->start(), settings.startBound))
            << "the start still waits on the service past its bound";
        bed->backend.clearRequests();
    }

    std::optional<std::string> keptToken()
    {
        std::optional<std::string> text = test::run(bed->tokens->read());
        std::optional<KeptSignIn> kept = text ? readKeptSignIn(*text) : std::nullopt;
        return kept ? std::optional<std::string>(kept->refreshToken) : std::nullopt;
    }
    int signOuts() const
    {
        return static_cast<int>(std::count_if(statuses.begin(), statuses.end(),
                                              [](const AuthStatus& s) { return !isAuthorized(s); }));
    }

    std::unique_ptr<AccountTestBed> bed;
    std::string uid;
    std::unique_ptr<AccountRelay> relay;
    std::shared_ptr<AccountService> account;
    std::unique_ptr<AuthRepositoryImpl> auth;
    std::vector<AuthStatus> statuses;
    Subscription subscription;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<YoxApiImpl> api;
};

struct Outage {
    const char* name;
    std::function<void(AccountRelay&)> apply;
};

const Outage outages[] = {
    {"Refused", [](AccountRelay& r) { r.refuse(); }},
    {"Hanging", [](AccountRelay& r) { r.hang(); }},
    {"Throttled", [](AccountRelay& r) {
         r.answer("429 Too Many Requests", "application/json",
                  R"({"error":{"code":429,"message":"QUOTA_EXCEEDED","status":"RESOURCE_EXHAUSTED"}})");
     }},
    {"TooManyAttempts", [](AccountRelay& r) {
         r.answer("400 Bad Request", "application/json",
                  R"({"error":{"code":400,"message":"TOO_MANY_ATTEMPTS_TRY_LATER"}})");
     }},
    {"ProxyPage", [](AccountRelay& r) {
         r.answer("403 Forbidden", "text/html", "<html><body><h1>403 Forbidden</h1></body></html>");
     }},
};

class TransientOutageTest : public AccountOutageTest, public ::testing::WithParamInterface<Outage> {};

TEST_P(TransientOutageTest, AKeptSignInSurvivesAndRecovers)
{
    GetParam().apply(*relay);
    test::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(startAgain());

    // Shown signed in at once, from what was kept.
    ASSERT_TRUE(test::waitUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses[0], AuthStatus(AuthStatusAuthorized{}));
    ASSERT_TRUE(account->currentUser());
    EXPECT_EQ(account->currentUser()->uid, uid);
    EXPECT_EQ(account->currentUser()->displayName, "Ada Lovelace");

    // The renewal fails; two requests meanwhile are neither sent nor a reason to sign out.
    ASSERT_TRUE(test::waitUntil([&] { return relay->heldOrAnswered() >= 1; }));
    EXPECT_THROW(test::run(api->getUserProfile()), AuthenticationError);
    EXPECT_THROW(test::run(api->getUserProfile()), AuthenticationError);
    EXPECT_TRUE(bed->backend.requests().empty());
    EXPECT_EQ(signOuts(), 0);
    EXPECT_TRUE(account->currentUser());
    EXPECT_EQ(bed->storedMessages(), 1u);
    EXPECT_TRUE(keptToken());

    // The relay passes again: the retry renews the sign-in and requests carry on.
    relay->pass();
    ASSERT_TRUE(test::waitUntil([&] { return relay->passed() >= 1; }, 10s));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            try {
                test::run(api->getUserProfile());
                return true;
            } catch (const AuthenticationError&) {
                return false;
            }
        },
        10s));
    const auto bearer = bed->backend.requests().back().header("Authorization");
    ASSERT_TRUE(bearer && bearer->rfind("Bearer ", 0) == 0);
    IdentityToolkitClient direct(AccountTestBed::settings());
    EXPECT_EQ(test::run(direct.lookup(bearer->substr(7))).uid, uid);
    EXPECT_EQ(signOuts(), 0);
    EXPECT_EQ(bed->storedMessages(), 1u);
    EXPECT_FALSE(log.contains(*keptToken()));
}

INSTANTIATE_TEST_SUITE_P(Outages, TransientOutageTest, ::testing::ValuesIn(outages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountOutageTest, AStartWhileTheServiceHangsReachesItsFirstStateAtOnce)
{
    relay->hang();
    // A request would wait far longer than the start may: the kept user is shown without waiting.
    ASSERT_NO_FATAL_FAILURE(startAgain(10min));
    ASSERT_TRUE(test::waitUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses[0], AuthStatus(AuthStatusAuthorized{}));
}

TEST_F(AccountOutageTest, ABareKeptTokenWaitsNoLongerThanTheStartBound)
{
    // What earlier versions kept: the token alone, so the user must come from the service.
    test::run(bed->tokens->write(*keptToken()));
    relay->hang();
    // A request would wait far longer than the bound: only the bound ends the start.
    ASSERT_NO_FATAL_FAILURE(startAgain(10min));
    ASSERT_TRUE(test::waitUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses[0], AuthStatus(AuthStatusUnauthorized{}));
    EXPECT_TRUE(keptToken());
    EXPECT_EQ(bed->storedMessages(), 1u);
}

struct Refusal {
    const char* name;
    // Makes the service refuse the kept sign-in.
    std::function<void(AccountOutageTest&, const std::string& uid)> apply;
    AuthError shown;
};

class RefusalTest : public AccountOutageTest, public ::testing::WithParamInterface<Refusal> {
public:
    void revokeKeptToken()
    {
        // A token the service does not know, as it answers for a revoked one.
        KeptSignIn kept = *readKeptSignIn(*test::run(bed->tokens->read()));
        kept.refreshToken = "revoked-" + kept.refreshToken.substr(0, 8);
        test::run(bed->tokens->write(keptSignInText(kept)));
    }
};

const Refusal refusals[] = {
    {"UserDisabled", [](AccountOutageTest&, const std::string& uid) { test::authEmulator()->disableAccount(uid); },
     AuthError::userDisabled},
    {"UserDeleted", [](AccountOutageTest&, const std::string& uid) { test::authEmulator()->deleteAccount(uid); },
     AuthError::tokenExpired},
    {"TokenRevoked", [](AccountOutageTest& t, const std::string&) { static_cast<RefusalTest&>(t).revokeKeptToken(); },
     AuthError::tokenExpired},
};

TEST_P(RefusalTest, SignsOutOnceClearsTheStoreAndTheKeptTokenAndSaysWhy)
{
    GetParam().apply(*this, uid);
    ASSERT_NO_FATAL_FAILURE(startAgain());

    ASSERT_TRUE(test::waitUntil([&] { return signOuts() == 1; }, 10s));
    EXPECT_EQ(statuses.back(), AuthStatus(AuthStatusUnauthorized{GetParam().shown})) << toString(statuses.back());
    EXPECT_FALSE(account->currentUser());
    EXPECT_TRUE(test::waitUntil([&] { return bed->storedMessages() == 0; }));
    EXPECT_FALSE(test::run(bed->tokens->read()));
    test::processEvents();
    EXPECT_EQ(signOuts(), 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandrel
