#include "api/http/HttpError.h"
#include "core/account/AccountService.h"
#include "core/account/AuthServiceError.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <deque>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// The two REST services as a test scripts them: sign-in always works, refreshes answer from a queue.
struct ScriptedAccountServices {
    struct Reply {
        QHttpServerResponder::StatusCode status;
        QByteArray body;
    };
    QHttpServer server;
    quint16 port = 0;
    std::deque<Reply> refreshReplies;
    std::vector<QUrlQuery> queries;
    int refreshes = 0;

    ScriptedAccountServices()
    {
        server.route("/identitytoolkit.googleapis.com/v1/<arg>", [this](const QString&, const QHttpServerRequest& r) {
            queries.push_back(r.query());
            return QHttpServerResponse(QJsonObject{{"localId", "uid-1"},
                                                   {"email", "ada@example.com"},
                                                   {"idToken", "id-token-0"},
                                                   {"refreshToken", "refresh-token-0"},
                                                   {"expiresIn", "3600"}});
        });
        server.route("/securetoken.googleapis.com/v1/token", [this](const QHttpServerRequest& r) {
            queries.push_back(r.query());
            ++refreshes;
            Reply reply{QHttpServerResponder::StatusCode::ServiceUnavailable, "down"};
            if (!refreshReplies.empty()) {
                reply = refreshReplies.front();
                refreshReplies.pop_front();
            }
            return QHttpServerResponse("application/json", reply.body, reply.status);
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }

    AccountSettings settings() const
    {
        AccountSettings s = AccountSettings::emulator("127.0.0.1:" + std::to_string(port), "key-1");
        s.requestTimeout = 5s;
        return s;
    }
};

struct RefreshFixture : ::testing::Test {
    ScriptedAccountServices services;
    std::shared_ptr<MemoryRefreshTokenStore> store = std::make_shared<MemoryRefreshTokenStore>();
    AccountService account{services.settings(), store};
    std::vector<std::optional<AccountUser>> states;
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
    EXPECT_EQ(services.queries[0].queryItemValue("key"), "key-1");
}

TEST_F(RefreshFixture, AServiceOutageKeepsTheUserAndRaises)
{
    test::LogCapture log;
    EXPECT_THROW(test::run(account.currentUserIdToken(true)), HttpError);
    EXPECT_TRUE(account.currentUser());
    EXPECT_EQ(test::run(store->read()), "refresh-token-0");
    EXPECT_FALSE(log.contains("refresh-token-0"));
}

TEST_F(RefreshFixture, ARefusalSignsOutAndForgetsTheKeptToken)
{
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
    EXPECT_EQ(log.countLinesStartingWith("The sign-in could not be renewed; signing out"), 1);
    EXPECT_FALSE(log.contains("refresh-token-0"));
}

TEST_F(RefreshFixture, ARefusalWithoutAReadableMessageIsAnInternalError)
{
    services.refreshReplies.push_back({QHttpServerResponder::StatusCode::BadRequest, "<html>no</html>"});
    try {
        test::run(account.currentUserIdToken(true));
        FAIL() << "the refresh went through";
    } catch (const AuthServiceError& error) {
        EXPECT_EQ(error.code(), "internal-error");
    }
}

TEST_F(RefreshFixture, CallersWaitingOnAFailedRefreshFailToo)
{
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
    EXPECT_EQ(test::run(account.currentUserIdToken(false)), "id-token-1");
    EXPECT_EQ(test::run(store->read()), "refresh-token-1");
    EXPECT_EQ(services.refreshes, 1);
}

} // namespace
} // namespace tandrel
