/*
 * Tests AccountService against a local QHttpServer that plays both REST services for one account,
 * so every answer, refusal and outage is set by the test. RefreshFixture signs in during SetUp, so
 * each of its tests starts with id-token-0 and refresh-token-0 issued and kept in an in-memory
 * store. Forced refreshes are then answered from a queue of replies, or with 503 "down" once the
 * queue is empty. The parameterized answers separate refusals, which sign out and empty the store,
 * from failures that keep the user and retry on the short delays set in settingsAt.
 * KeptSignInFixture puts an AccountRelay in front of the server to check that a start with a kept
 * sign-in ends within startBound whatever the relay does.
 */
#include "api/http/HttpError.h"
#include "core/account/AccountService.h"
#include "authemulator/AccountRelay.h"
#include "core/account/AccountUnreachableError.h"
#include "core/account/AuthServiceError.h"
#include "core/account/KeptSignIn.h"
#include "StartWatchdog.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// The two REST services as a test scripts them, holding one account: a sign-in needs its e-mail and
// password, a look-up an ID token and a refresh a refresh token that the services issued; refreshes
// of a known token answer from a queue.
struct ScriptedAccountServices {
    // One queued refresh answer. The status and raw body are sent as given; the body is parsed for
    // tokens only when the status is Ok.
    struct Reply {
        QHttpServerResponder::StatusCode status;
        QByteArray body;
    };
    static constexpr const char* email = "ada@example.com";
    static constexpr const char* password = "s3cret-pass";
    QHttpServer server;
    quint16 port = 0;
    // Taken front first, one per refresh of a known token. When it is empty, the refresh route
    // falls back to its 503 "down" reply.
    std::deque<Reply> refreshReplies;
    // The query of every request to either route, in arrival order. In RefreshFixture the first
    // entry comes from SetUp's sign-in.
    std::vector<QUrlQuery> queries;
    // Only tokens passed through issue() are accepted. Nothing removes them, so an older token
    // stays valid after a renewal.
    std::set<std::string> issuedIdTokens;
    std::set<std::string> issuedRefreshTokens;
    // Raised before the refresh token is checked, so refreshes with unknown tokens are counted
    // too.
    int refreshes = 0;

    ScriptedAccountServices()
    {
        // <arg> captures the call name after v1/; for example, a request to .../v1/accounts:lookup
        // reaches here with call == "accounts:lookup".
        server.route("/identitytoolkit.googleapis.com/v1/<arg>", [this](const QString& call, const QHttpServerRequest& r) {
            queries.push_back(r.query());
            const QJsonObject body = QJsonDocument::fromJson(r.body()).object();
            const QJsonObject user{{"localId", "uid-1"}, {"email", email}};
            if (call == "accounts:lookup") {
                // A look-up succeeds only for an ID token that an earlier sign-in or Ok refresh
                // issued; otherwise it gets INVALID_ID_TOKEN.
                if (!issuedIdTokens.count(body.value("idToken").toString().toStdString()))
                    return refusal("INVALID_ID_TOKEN");
                return QHttpServerResponse(QJsonObject{{"users", QJsonArray{user}}});
            }
            // Every other call, such as a sign-up, is refused here, so these tests can sign in but
            // never create an account.
            if (call != "accounts:signInWithPassword")
                return refusal("OPERATION_NOT_ALLOWED");
            if (body.value("email").toString() != email)
                return refusal("EMAIL_NOT_FOUND");
            if (body.value("password").toString() != password)
                return refusal("INVALID_PASSWORD");
            // Each successful sign-in issues the same pair, so signing in twice gives id-token-0
            // and refresh-token-0 again.
            QJsonObject signIn = user;
            signIn.insert("idToken", "id-token-0");
            signIn.insert("refreshToken", "refresh-token-0");
            signIn.insert("expiresIn", "3600");
            issue("id-token-0", "refresh-token-0");
            return QHttpServerResponse(signIn);
        });
        server.route("/securetoken.googleapis.com/v1/token", [this](const QHttpServerRequest& r) {
            queries.push_back(r.query());
            ++refreshes;
            const QJsonObject body = QJsonDocument::fromJson(r.body()).object();
            // An unknown refresh token is refused before the queue is read, so a queued reply is
            // not used up by it.
            if (!issuedRefreshTokens.count(body.value("refresh_token").toString().toStdString()))
                return refusal("INVALID_REFRESH_TOKEN");
            Reply reply{QHttpServerResponder::StatusCode::ServiceUnavailable, "down"};
            if (!refreshReplies.empty()) {
                reply = refreshReplies.front();
                refreshReplies.pop_front();
            }
            // Only an Ok answer issues its tokens, read from the snake_case fields id_token and
            // refresh_token, so the next refresh can present the new refresh token.
            if (reply.status == QHttpServerResponder::StatusCode::Ok) {
                const QJsonObject renewed = QJsonDocument::fromJson(reply.body).object();
                issue(renewed.value("id_token").toString().toStdString(),
                      renewed.value("refresh_token").toString().toStdString());
            }
            // Every reply goes out as application/json, including the HTML and empty bodies in
            // refreshAnswers.
            return QHttpServerResponse("application/json", reply.body, reply.status);
        });
        // Port 0 lets the system pick a free port. A result of 0 means listen failed, which
        // RefreshFixture::SetUp asserts against.
        port = server.listen(QHostAddress::LocalHost, 0);
    }

    // The service's answer to a request it will not take.
    static QHttpServerResponse refusal(const char* code)
    {
        // The same shape as the queued refusal bodies: {"error":{"code":400,"message":code}} with
        // status 400.
        return QHttpServerResponse(QJsonObject{{"error", QJsonObject{{"code", 400}, {"message", code}}}},
                                   QHttpServerResponder::StatusCode::BadRequest);
    }
    void issue(const std::string& idToken, const std::string& refreshToken)
    {
        issuedIdTokens.insert(idToken);
        issuedRefreshTokens.insert(refreshToken);
    }
    // The sign-in of an earlier run, whose refresh token the program kept.
    std::string signedInEarlier()
    {
        // Issues the same pair a live sign-in would, so a kept "refresh-token-0" is accepted by
        // the refresh route.
        issue("id-token-0", "refresh-token-0");
        return "refresh-token-0";
    }

    AccountSettings settings() const { return settingsAt("127.0.0.1:" + std::to_string(port)); }

    // Static so that KeptSignInFixture can aim the same settings at the relay instead of the
    // server.
    static AccountSettings settingsAt(const std::string& hostAndPort)
    {
        AccountSettings s = AccountSettings::emulator(hostAndPort, "key-1");
        s.requestTimeout = 5s;
        s.startBound = 1s;
        // Retries come soon enough for a test to see one.
        s.renewalRetryDelay = 100ms;
        // Keeps the retry delays short enough that
        // RetriesComeAfterGrowingDelaysUntilTheServiceAnswers sees several retries within its
        // waits.
        s.renewalRetryDelayMost = 400ms;
        return s;
    }

    void answerNextRefresh(QHttpServerResponder::StatusCode status, QByteArray body)
    {
        refreshReplies.push_back({status, std::move(body)});
    }
    void answerNextRefreshWithNewToken(const std::string& name)
    {
        // For example, name "token-1" queues id-token-1 and refresh-token-1. These are issued when
        // the reply is sent, so a later refresh presenting refresh-token-1 is accepted.
        answerNextRefresh(QHttpServerResponder::StatusCode::Ok,
                          QByteArray::fromStdString(R"({"id_token":"id-)" + name + R"(","refresh_token":"refresh-)" + name
                                                    + R"(","expires_in":"3600","user_id":"uid-1"})"));
    }
};

// Gives nullopt when the store is empty or its text cannot be read. Otherwise gives the refresh
// token, whether it was kept as JSON or as a bare token.
std::optional<std::string> keptToken(RefreshTokenStore& store)
{
    std::optional<std::string> text = test::run(store.read());
    std::optional<KeptSignIn> kept = text ? readKeptSignIn(*text) : std::nullopt;
    return kept ? std::optional<std::string>(kept->refreshToken) : std::nullopt;
}

// Members are built in declaration order: services, so that its port is set, then the store and
// account that use them, then the listener that writes into states.
struct RefreshFixture : ::testing::Test {
    ScriptedAccountServices services;
    std::shared_ptr<MemoryRefreshTokenStore> store = std::make_shared<MemoryRefreshTokenStore>();
    AccountService account{services.settings(), store};
    std::vector<std::optional<AccountUser>> states;
    // Listening starts before SetUp's sign-in, so states[0] is the signed-in user and a sign-out
    // brings states.size() to 2.
    Subscription subscription =
        account.authStateChanges().listen([this](const std::optional<AccountUser>& u) { states.push_back(u); });

    void SetUp() override
    {
        ASSERT_NE(services.port, 0);
        test::run(account.signInWithEmailAndPassword("ada@example.com", "s3cret-pass"));
    }
};

TEST_F(RefreshFixture, TheApiKeyGoesInTheQuery)
{
    ASSERT_FALSE(services.queries.empty());
    // queries[0] comes from the sign-in in SetUp.
    EXPECT_EQ(services.queries[0].queryItemValue("key"), "key-1");
}

TEST_F(RefreshFixture, AServiceOutageKeepsTheUserAndRaises)
{
    test::LogCapture log;
    // No reply is queued, so the forced refresh gets the default 503 and is raised as HttpError
    // rather than a refusal.
    EXPECT_THROW(test::run(account.currentUserIdToken(true)), HttpError);
    EXPECT_TRUE(account.currentUser());
    EXPECT_EQ(keptToken(*store), "refresh-token-0");
    EXPECT_FALSE(log.contains("refresh-token-0"));
}

TEST_F(RefreshFixture, ARefusalSignsOutAndForgetsTheKeptToken)
{
    // TOKEN_EXPIRED becomes "user-token-expired"; the same mapping appears in the TokenExpired row
    // of refreshAnswers.
    services.refreshReplies.push_back(
        {QHttpServerResponder::StatusCode::BadRequest, R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})"});
    test::LogCapture log;
    try {
        test::run(account.currentUserIdToken(true));
        FAIL() << "the refresh went through";
    } catch (const AuthServiceError& error) {
        EXPECT_EQ(error.code(), "user-token-expired");
    }
    EXPECT_FALSE(account.currentUser());
    EXPECT_FALSE(test::run(store->read()));
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 2; }));
    EXPECT_FALSE(states.back());
    EXPECT_EQ(account.signOutRefusal(), "user-token-expired");
    EXPECT_EQ(log.countLinesStartingWith("The sign-in could not be renewed; signing out"), 1);
    EXPECT_FALSE(log.contains("refresh-token-0"));
}

TEST_F(RefreshFixture, CallersWaitingOnAFailedRefreshFailToo)
{
    // Both calls are made before either is run. The second then fails with StateError while the
    // first carries the HttpError, and only one refresh reaches the server.
    auto first = account.currentUserIdToken(true);
    auto second = account.currentUserIdToken(true);
    EXPECT_THROW(test::run(std::move(first)), HttpError);
    EXPECT_THROW(test::run(std::move(second)), StateError);
    EXPECT_EQ(services.refreshes, 1);
}

TEST_F(RefreshFixture, ANewTokenIsKeptAndStored)
{
    services.refreshReplies.push_back({QHttpServerResponder::StatusCode::Ok,
                                       R"({"id_token":"id-token-1","refresh_token":"refresh-token-1",)"
                                       R"("expires_in":"3600","user_id":"uid-1"})"});
    EXPECT_EQ(test::run(account.currentUserIdToken(true)), "id-token-1");
    // false takes the token held since the refresh; refreshes stays at 1, so no second request is
    // sent.
    EXPECT_EQ(test::run(account.currentUserIdToken(false)), "id-token-1");
    EXPECT_EQ(keptToken(*store), "refresh-token-1");
    EXPECT_EQ(services.refreshes, 1);
}

// How the service answers a refresh, and whether that ends the sign-in.
struct RefreshAnswer {
    const char* name;
    QHttpServerResponder::StatusCode status;
    const char* body;
    // nullopt marks an answer after which the user and the kept token stay and a retry follows.
    std::optional<std::string> refusal; // the refusal code that signs out; nothing: kept
};

// Lets gtest print a parameter by its name.
void PrintTo(const RefreshAnswer& c, std::ostream* out)
{
    *out << c.name;
}

// A 400 status alone does not sign out: TOO_MANY_ATTEMPTS_TRY_LATER and an empty 400 body are
// kept, while USER_NOT_FOUND signs out with the same code as TOKEN_EXPIRED.
const RefreshAnswer refreshAnswers[] = {
    {"TokenExpired", QHttpServerResponder::StatusCode::BadRequest, R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})",
     "user-token-expired"},
    {"UserDisabled", QHttpServerResponder::StatusCode::BadRequest, R"({"error":{"code":400,"message":"USER_DISABLED"}})",
     "user-disabled"},
    {"UserNotFound", QHttpServerResponder::StatusCode::BadRequest,
     R"({"error":{"code":400,"message":"USER_NOT_FOUND"}})", "user-token-expired"},
    {"RefreshTokenRevoked", QHttpServerResponder::StatusCode::BadRequest,
     R"({"error":{"code":400,"message":"INVALID_REFRESH_TOKEN"}})", "invalid-user-token"},
    {"IdTokenInvalid", QHttpServerResponder::StatusCode::BadRequest,
     R"({"error":{"code":400,"message":"INVALID_ID_TOKEN"}})", "invalid-user-token"},
    {"TooManyAttempts", QHttpServerResponder::StatusCode::BadRequest,
     R"({"error":{"code":400,"message":"TOO_MANY_ATTEMPTS_TRY_LATER"}})", std::nullopt},
    {"QuotaExceeded", QHttpServerResponder::StatusCode::TooManyRequests,
     R"({"error":{"code":429,"message":"QUOTA_EXCEEDED","status":"RESOURCE_EXHAUSTED"}})", std::nullopt},
    {"ProxyPage", QHttpServerResponder::StatusCode::Forbidden, "<html><body>Forbidden</body></html>", std::nullopt},
    {"EmptyClientError", QHttpServerResponder::StatusCode::BadRequest, "", std::nullopt},
    {"ServerError", QHttpServerResponder::StatusCode::InternalServerError,
     R"({"error":{"code":500,"message":"INTERNAL"}})", std::nullopt},
};

class RefreshAnswerTest : public RefreshFixture, public ::testing::WithParamInterface<RefreshAnswer> {};

TEST_P(RefreshAnswerTest, OnlyADefiniteRefusalEndsTheSignIn)
{
    const RefreshAnswer& answer = GetParam();
    // Two replies are queued: the answer under test for the forced refresh, then a new token that
    // only a retry would consume.
    services.answerNextRefresh(answer.status, answer.body);
    services.answerNextRefreshWithNewToken("token-1");
    test::LogCapture log;
    EXPECT_ANY_THROW(test::run(account.currentUserIdToken(true)));
    EXPECT_EQ(services.refreshes, 1);

    // On a refusal no retry follows, so the second queued reply is never taken.
    if (answer.refusal) {
        EXPECT_FALSE(account.currentUser());
        EXPECT_FALSE(test::run(store->read()));
        EXPECT_EQ(account.signOutRefusal(), answer.refusal);
        ASSERT_TRUE(test::waitUntil([&] { return states.size() == 2; }));
        EXPECT_FALSE(states.back());
        return;
    }
    // Kept: the user stays, the token is kept, and requests meanwhile fail unsent.
    EXPECT_TRUE(account.currentUser());
    EXPECT_EQ(keptToken(*store), "refresh-token-0");
    EXPECT_FALSE(account.signOutRefusal());
    // The sign-in's token is still good for a while; a new one is not asked for until the retry.
    EXPECT_EQ(test::run(account.currentUserIdToken(false)), "id-token-0");
    // While a retry is pending, a forced refresh fails at once with AccountUnreachableError and
    // sends nothing, as refreshes staying at 1 shows.
    EXPECT_THROW(test::run(account.currentUserIdToken(true)), AccountUnreachableError);
    EXPECT_THROW(test::run(account.currentUserIdToken(true)), AccountUnreachableError);
    EXPECT_EQ(services.refreshes, 1);
    // The retry renews the sign-in by itself, and the next request carries on.
    ASSERT_TRUE(test::waitUntil([&] { return services.refreshes == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return keptToken(*store) == "refresh-token-1"; }));
    EXPECT_EQ(test::run(account.currentUserIdToken(false)), "id-token-1");
    // The renewal publishes no new state: the only entry is still the sign-in from SetUp.
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(log.countLinesStartingWith("The sign-in could not be renewed now; it is tried again later"), 1);
    EXPECT_FALSE(log.contains("refresh-token-0"));
}

INSTANTIATE_TEST_SUITE_P(Answers, RefreshAnswerTest, ::testing::ValuesIn(refreshAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshFixture, RetriesComeAfterGrowingDelaysUntilTheServiceAnswers)
{
    // Four outages in a row (the default reply), then a new token.
    EXPECT_ANY_THROW(test::run(account.currentUserIdToken(true)));
    // The queue is empty, so the first refreshes all get the default 503. The test waits for the
    // third before queueing, so the queued replies answer the retries that come after it.
    ASSERT_TRUE(test::waitUntil([&] { return services.refreshes == 3; }));
    for (int i = 0; i < 2; ++i)
        services.answerNextRefresh(QHttpServerResponder::StatusCode::ServiceUnavailable, "down");
    services.answerNextRefreshWithNewToken("token-5");
    // The 10s wait leaves room for several retries at delays of up to 400ms before token-5 is
    // reached.
    ASSERT_TRUE(test::waitUntil([&] { return keptToken(*store) == "refresh-token-5"; }, 10s));
    EXPECT_TRUE(account.currentUser());
    EXPECT_EQ(test::run(account.currentUserIdToken(false)), "id-token-5");
}

// The next start of a program that kept a sign-in, against the services through a relay the test
// switches. A request may wait far longer than the start's bound: only the bound keeps a start
// short while the service hangs.
struct KeptSignInFixture : ::testing::Test {
    ScriptedAccountServices services;
    // The relay is built from services.port, which the member order sets first.
    authemulator::AccountRelay relay{services.port};
    std::shared_ptr<MemoryRefreshTokenStore> store = std::make_shared<MemoryRefreshTokenStore>();
    // Every service started stays until the end: a renewal may still wait on the relay.
    std::vector<std::unique_ptr<AccountService>> started;
    // Points at the most recent entry of started.
    AccountService* account = nullptr;
    std::vector<std::optional<AccountUser>> states;
    Subscription subscription;

    void keep(const std::string& text) { test::run(store->write(text)); }
    void start()
    {
        AccountSettings settings = ScriptedAccountServices::settingsAt(relay.hostAndPort());
        // A request may wait 10 minutes, so while the relay hangs only startBound, 1s from
        // settingsAt, can end start().
        settings.requestTimeout = 10min;
        started.push_back(std::make_unique<AccountService>(settings, store));
        account = started.back().get();
        // Each start replaces the listener. states is shared across starts, so a test that starts
        // more than once clears it first.
        subscription =
            account->authStateChanges().listen([this](const std::optional<AccountUser>& u) { states.push_back(u); });
        ASSERT_TRUE(test::startEndsWithinItsBound(account->start(), settings.startBound))
            << "the start still waits on the service past its bound";
    }
    std::string keptAda()
    {
        // Pairs the issued refresh-token-0 with the user that screens show, in the text format
        // that readKeptSignIn accepts.
        return keptSignInText({services.signedInEarlier(), AccountUser{"uid-1", "ada@example.com", "Ada Lovelace"}});
    }
};

TEST_F(KeptSignInFixture, AKeptUserIsShownAtOnceWhateverTheServiceDoes)
{
    // Three starts run in one fixture, each with a new AccountService, while the relay hangs,
    // refuses and then passes.
    for (auto mode : {authemulator::AccountRelay::Mode::hang, authemulator::AccountRelay::Mode::refuse,
                      authemulator::AccountRelay::Mode::pass}) {
        SCOPED_TRACE(static_cast<int>(mode));
        mode == authemulator::AccountRelay::Mode::hang     ? relay.hang()
        : mode == authemulator::AccountRelay::Mode::refuse ? relay.refuse()
                                                           : relay.pass();
        states.clear();
        // With the relay passing, the server's empty queue answers the renewal with 503, so
        // refresh-token-0 is still kept in every round.
        keep(keptAda());
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(test::waitUntil([&] { return !states.empty(); }));
        EXPECT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0], (AccountUser{"uid-1", "ada@example.com", "Ada Lovelace"}));
        EXPECT_EQ(keptToken(*store), "refresh-token-0");
    }
}

TEST_F(KeptSignInFixture, AKeptUserRecoversWhenTheRelayPassesAgain)
{
    relay.refuse();
    keep(keptAda());
    ASSERT_NO_FATAL_FAILURE(start());
    // The refused attempt must happen first, so that recovery comes from a retry and not from the
    // first renewal.
    ASSERT_TRUE(test::waitUntil([&] { return relay.heldOrAnswered() >= 1; }));
    services.answerNextRefreshWithNewToken("token-1");
    relay.pass();
    ASSERT_TRUE(test::waitUntil([&] { return keptToken(*store) == "refresh-token-1"; }, 10s));
    EXPECT_EQ(test::run(account->currentUserIdToken(false)), "id-token-1");
    // What the screens show is kept beside the new token.
    EXPECT_EQ(readKeptSignIn(*test::run(store->read()))->user, account->currentUser());
    // The renewal publishes nothing: the kept user was already shown.
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(KeptSignInFixture, ABareKeptTokenIsRestoredWithinTheStartBoundOrKept)
{
    relay.hang();
    // A bare token carries no user. With the relay hanging, no user can arrive, and the bound ends
    // the start.
    keep(services.signedInEarlier());
    ASSERT_NO_FATAL_FAILURE(start()); // ends after the bound: the relay never answers
    ASSERT_TRUE(test::waitUntil([&] { return !states.empty(); }));
    EXPECT_FALSE(states[0]);
    EXPECT_EQ(keptToken(*store), "refresh-token-0");
    // A hang is not a refusal, so the token is kept and no refusal code is recorded.
    EXPECT_FALSE(account->signOutRefusal());
}

TEST_F(KeptSignInFixture, ABareKeptTokenComesBackAsAKeptUser)
{
    // The queued reply answers the renewal of the bare token with new tokens; nothing here changes
    // the relay's mode.
    services.answerNextRefreshWithNewToken("token-1");
    keep(services.signedInEarlier());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(test::waitUntil([&] { return !states.empty(); }));
    ASSERT_TRUE(states[0]);
    EXPECT_EQ(states[0]->email, "ada@example.com");
    // After the restore, the user is kept beside the new token, so a later start can show it
    // without waiting.
    EXPECT_EQ(readKeptSignIn(*test::run(store->read()))->user, states[0]);
}

TEST_F(KeptSignInFixture, ABareKeptTokenTheServiceNeverIssuedIsRefusedAndForgotten)
{
    services.signedInEarlier();
    // This token was never issued, so the refresh route answers INVALID_REFRESH_TOKEN, which maps
    // to "invalid-user-token", the same as the RefreshTokenRevoked row.
    keep("refresh-token-of-someone-else");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(test::waitUntil([&] { return !states.empty(); }));
    EXPECT_FALSE(states[0]);
    EXPECT_FALSE(test::run(store->read()));
    EXPECT_EQ(account->signOutRefusal(), "invalid-user-token");
}

// A sign-in the service refuses, and the code the screens are given for it.
struct SignInRefusal {
    const char* name;
    const char* email;
    const char* password;
    const char* code;
};

void PrintTo(const SignInRefusal& c, std::ostream* out)
{
    *out << c.name;
}

// Each row fails one check of the sign-in route. An unknown e-mail gets EMAIL_NOT_FOUND; a wrong
// or empty password gets INVALID_PASSWORD.
const SignInRefusal signInRefusals[] = {
    {"UnknownEmail", "grace@example.com", "s3cret-pass", "user-not-found"},
    {"WrongPassword", "ada@example.com", "not-her-pass", "wrong-password"},
    {"EmptyPassword", "ada@example.com", "", "wrong-password"},
};

class SignInRefusalTest : public ::testing::TestWithParam<SignInRefusal> {};

TEST_P(SignInRefusalTest, IsRaisedWithItsCodeAndSignsNobodyIn)
{
    // A fresh server, store and service with no earlier sign-in, so any user or kept token
    // afterwards could only come from this attempt.
    ScriptedAccountServices services;
    auto store = std::make_shared<MemoryRefreshTokenStore>();
    AccountService account(services.settings(), store);
    try {
        test::run(account.signInWithEmailAndPassword(GetParam().email, GetParam().password));
        FAIL() << "the sign-in went through";
    } catch (const AuthServiceError& error) {
        EXPECT_EQ(error.code(), GetParam().code);
    }
    EXPECT_FALSE(account.currentUser());
    EXPECT_FALSE(test::run(store->read()));
}

INSTANTIATE_TEST_SUITE_P(Refusals, SignInRefusalTest, ::testing::ValuesIn(signInRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptSignInText, ReadsWhatItWritesAndTheBareTokenOfEarlierVersions)
{
    const KeptSignIn kept{"refresh-1", AccountUser{"uid-1", std::nullopt, "Ada"}};
    const std::optional<KeptSignIn> back = readKeptSignIn(keptSignInText(kept));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->refreshToken, "refresh-1");
    EXPECT_EQ(back->user, kept.user);

    // Text that is not JSON is read as a bare token with no user.
    const std::optional<KeptSignIn> bare = readKeptSignIn("AMf-vBx_bare-token");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->refreshToken, "AMf-vBx_bare-token");
    EXPECT_FALSE(bare->user);

    // The rejected inputs are empty text, JSON without a refreshToken, an empty refreshToken and a
    // refreshToken that is not a string.
    for (const char* unusable : {"", R"({"user":{"uid":"u"}})", R"({"refreshToken":""})", R"({"refreshToken":7})"})
        EXPECT_FALSE(readKeptSignIn(unusable)) << unusable;
}

} // namespace
} // namespace tandrel
