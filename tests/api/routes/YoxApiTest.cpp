#include "BackendTestBed.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

using namespace std::chrono_literals;
using fakebackend::ScriptedAnswer;
using Query = std::vector<std::pair<std::string, std::string>>;

MessageNetwork sampleMessage()
{
    return {"Make a track", MessageSenderType::user, 1700000000000, {"s1", std::nullopt, std::nullopt},
            {"none", "TBD"}, AgentModality::text};
}

UsageIngestRequestNetwork sampleUsage()
{
    return {{{"s1", 1, "s1-1", "openai", "gpt-realtime", IsoDateTime::parse("2024-03-05T14:07:09.123"),
              Json{{"total_tokens", 3}}}},
            "realtime"};
}

struct RouteCase {
    const char* name;
    const char* route; // the fake backend's route name
    std::function<QCoro::Task<void>(YoxApi&)> call;
    const char* method;
    std::string path;
    Query query;
    std::vector<std::string> bodyKeys; // empty: no body
};

QCoro::Task<void> getProfile(YoxApi& api)
{
    co_await api.getUserProfile();
}
QCoro::Task<void> putProfile(YoxApi& api)
{
    UserProfileData profile{"Ada"};
    co_await api.updateUserProfile(profile);
}
QCoro::Task<void> getSession(YoxApi& api)
{
    co_await api.getSession();
}
QCoro::Task<void> firstMessages(YoxApi& api)
{
    co_await api.listMessagesForOpenaiSession("sess_1", std::nullopt);
}
QCoro::Task<void> laterMessages(YoxApi& api)
{
    co_await api.listMessagesForOpenaiSession("sess_1", "c1");
}
QCoro::Task<void> hostileMessages(YoxApi& api)
{
    co_await api.listMessagesForOpenaiSession("/?#%", "a&b=c#d");
}
QCoro::Task<void> dotsInsideMessages(YoxApi& api)
{
    co_await api.listMessagesForOpenaiSession("...", "..");
}
QCoro::Task<void> firstSessions(YoxApi& api)
{
    co_await api.listOpenaiSessions(std::nullopt);
}
QCoro::Task<void> laterSessions(YoxApi& api)
{
    co_await api.listOpenaiSessions("c1");
}
QCoro::Task<void> saveMessage(YoxApi& api)
{
    MessageNetwork message = sampleMessage();
    co_await api.saveUserMessage(message);
}
QCoro::Task<void> sendUsage(YoxApi& api)
{
    UsageIngestRequestNetwork usage = sampleUsage();
    co_await api.sendUsage(usage);
}

const std::vector<RouteCase>& routeCases()
{
    static const std::vector<RouteCase> cases{
        {"GetUserProfile", "getUserProfile", getProfile, "GET", "/users/me", {}, {}},
        {"UpdateUserProfile", "updateUserProfile", putProfile, "PUT", "/users/me", {},
         {"display_name", "id", "email", "photo_url", "is_active", "created_at", "updated_at", "last_login"}},
        {"GetSession", "getSession", getSession, "GET", "/session", {{"provider", "openai"}}, {}},
        {"FirstMessagesPage", "listMessagesForOpenaiSession", firstMessages, "GET",
         "/message-history/by-openai-session/sess_1", {{"limit", "100"}}, {}},
        {"LaterMessagesPage", "listMessagesForOpenaiSession", laterMessages, "GET",
         "/message-history/by-openai-session/sess_1", {{"limit", "100"}, {"cursor", "c1"}}, {}},
        // Whatever the id and cursor hold, they stay one segment and one value.
        {"HostileSessionIdAndCursor", "listMessagesForOpenaiSession", hostileMessages, "GET",
         "/message-history/by-openai-session/%2F%3F%23%25", {{"limit", "100"}, {"cursor", "a&b=c#d"}}, {}},
        {"DotsSessionId", "listMessagesForOpenaiSession", dotsInsideMessages, "GET",
         "/message-history/by-openai-session/...", {{"limit", "100"}, {"cursor", ".."}}, {}},
        {"FirstSessionsPage", "listOpenaiSessions", firstSessions, "GET", "/message-history/openai-sessions",
         {{"limit", "50"}}, {}},
        {"LaterSessionsPage", "listOpenaiSessions", laterSessions, "GET", "/message-history/openai-sessions",
         {{"limit", "50"}, {"cursor", "c1"}}, {}},
        {"SaveUserMessage", "saveUserMessage", saveMessage, "POST", "/message-history", {},
         {"content", "role", "timestamp", "openAiSession", "proToolsSession", "modality"}},
        {"SendUsage", "sendUsage", sendUsage, "POST", "/billing/usage", {}, {"increments", "channel"}},
    };
    return cases;
}

std::vector<std::string> keysOf(const std::string& body)
{
    std::vector<std::string> keys;
    const Json parsed = Json::parse(body);
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class YoxApiRouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(YoxApiRouteTest, SendsTheRouteWithTheUsersToken)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    const std::string first = fakebackend::mintIdToken({.subject = "u1"});
    const std::string second = fakebackend::mintIdToken({.subject = "u2"});
    bed.tokens->token = first;
    test::run(c.call(bed.api));
    bed.tokens->token = second; // the token is read anew for every request
    test::run(c.call(bed.api));

    ASSERT_EQ(bed.backend.requests().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& request = bed.backend.requests()[static_cast<std::size_t>(i)];
        EXPECT_EQ(request.route, c.route);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.query, c.query);
        EXPECT_EQ(request.headerCount("Authorization"), 1);
        EXPECT_EQ(request.header("Authorization"), "Bearer " + (i == 0 ? first : second));
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        if (c.bodyKeys.empty())
            EXPECT_EQ(request.body, "");
        else
            EXPECT_EQ(keysOf(request.body), c.bodyKeys);
    }
    EXPECT_FALSE(bed.tokens->forcedRefresh);
}

TEST_P(YoxApiRouteTest, SendsNoAuthorizationWithoutAUser)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    try {
        test::run(c.call(bed.api));
    } catch (const HttpError& error) {
        // The backend gives a client secret to a signed-in user only.
        EXPECT_EQ(std::string(c.route), "getSession") << error.what();
        EXPECT_EQ(error.status(), 401);
    }
    ASSERT_EQ(bed.backend.requests().size(), 1u);
    EXPECT_EQ(bed.backend.requests()[0].headerCount("Authorization"), 0);
}

TEST_P(YoxApiRouteTest, NullReplyIsANullValueError)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    bed.backend.script(c.route, {{200, "null"}});
    EXPECT_THROW(test::run(c.call(bed.api)), NullValueError);
}

TEST_P(YoxApiRouteTest, FailedTokenFailsAtOnceWithoutSending)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    bed.tokens->fails = true;
    try {
        test::run(c.call(bed.api));
        FAIL() << "no error";
    } catch (const AuthenticationError& error) {
        EXPECT_EQ(std::string(error.what()).find("tok-secret-1"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(bed.backend.requests().empty());
}

TEST_P(YoxApiRouteTest, RedirectToAnotherOriginIsRefusedAndTheOtherHostSeesNothing)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    fakebackend::FakeBackend elsewhere;
    bed.tokens->token = "tok-private";
    for (const int status : {302, 307, 308}) {
        ScriptedAnswer redirect{status, ""};
        redirect.headers = {{"Location", elsewhere.baseUrl() + c.path}};
        bed.backend.script(c.route, {redirect});
        try {
            test::run(c.call(bed.api));
            ADD_FAILURE() << status << " followed";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpErrorKind::redirectRefused) << error.what();
            EXPECT_NE(std::string(error.what()).find("redirected to another origin"), std::string::npos);
        }
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_P(YoxApiRouteTest, DeepReplyIsAClearError)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    for (const std::size_t depth : {10'000u, 1'000'000u}) {
        bed.backend.script(c.route, {{200, std::string(depth, '{') + std::string(depth, '}')}});
        try {
            test::run(c.call(bed.api));
            ADD_FAILURE() << depth << " parsed";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find("the reply nests deeper than 64 levels"), std::string::npos)
                << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, YoxApiRouteTest, testing::ValuesIn(routeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YoxApiTest, ReadsTheRepliesIntoRecords)
{
    test::BackendTestBed bed;
    bed.backend.script("getSession", {{200, R"({"id":"s9","client_secret":{"value":"ek","expires_at":60.9}})"}});
    const auto session = test::run(bed.api.getSession());
    EXPECT_EQ(session.id, "s9");
    EXPECT_EQ(session.model, "gpt-realtime");
    EXPECT_EQ(session.clientSecret.expiresAt, 60);

    bed.backend.script("listOpenaiSessions", {{200, R"({"sessionIds":["a","b"],"nextCursor":"c2"})"}});
    EXPECT_EQ(test::run(bed.api.listOpenaiSessions(std::nullopt)), (SessionsPage{{"a", "b"}, "c2"}));

    const auto sent = sampleMessage();
    bed.backend.script("saveUserMessage", {{200, R"({"userId":"u","messageId":"m","timestamp":1,"stored":true})"}});
    EXPECT_TRUE(test::run(bed.api.saveUserMessage(sent)).stored);
    EXPECT_EQ(MessageNetwork::fromJson(Json::parse(bed.backend.requests().back().body)), sent);
}

enum class Expect { httpError, typeError, argumentError };

struct ReplyCase {
    const char* name;
    ScriptedAnswer answer;
    Expect expect;
    std::optional<int> status;
    std::string errorPiece;
};

const ReplyCase replyCases[] = {
    {"Unauthorized", {401, R"({"detail":"expired"})"}, Expect::httpError, 401, "GET /session: the reply has status 401"},
    {"NotFound", {404, R"({"detail":"none here"})"}, Expect::httpError, 404, "status 404"},
    {"ServerError", {500, "oops, not json"}, Expect::httpError, 500, "status 500"},
    {"Array", {200, "[1,2]"}, Expect::typeError, std::nullopt, "Expected an object"},
    {"MissingRequiredKey", {200, R"({"client_secret":{"value":"v","expires_at":1}})"}, Expect::typeError,
     std::nullopt, "Missing required member \"id\""},
    {"ExpiryOutOfRange", {200, R"({"id":"s","client_secret":{"value":"v","expires_at":1e300}})"}, Expect::typeError,
     std::nullopt, "in range for \"expires_at\""},
    {"NotJson", {200, "<html>"}, Expect::typeError, std::nullopt, "GET /session: the reply is not JSON"},
    {"TooDeep", {200, std::string(100, '[') + std::string(100, ']')}, Expect::typeError, std::nullopt,
     "GET /session: the reply nests deeper than 64 levels"},
    {"NaNExpiry", {200, R"({"id":"s","client_secret":{"value":"v","expires_at":NaN}})"}, Expect::typeError,
     std::nullopt, "not JSON"},
    {"NumberPastDoubles", {200, R"({"id":"s","client_secret":{"value":"v","expires_at":1e400}})"}, Expect::typeError,
     std::nullopt, "not JSON"},
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class YoxApiReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(YoxApiReplyTest, FailsTheRoute)
{
    const auto& c = GetParam();
    test::BackendTestBed bed;
    bed.tokens->token = "tok-private";
    bed.backend.script("getSession", {c.answer});
    try {
        test::run(bed.api.getSession());
        FAIL() << "no error";
    } catch (const HttpError& error) {
        ASSERT_EQ(c.expect, Expect::httpError) << error.what();
        EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
        EXPECT_EQ(error.status(), c.status);
        EXPECT_EQ(error.replyBody(), c.answer.body);
        EXPECT_EQ(error.route(), "GET /session");
        const std::string text = error.what();
        EXPECT_NE(text.find(c.errorPiece), std::string::npos) << text;
        // Neither the token nor what the server wrote reaches the text.
        EXPECT_EQ(text.find("tok-private"), std::string::npos) << text;
        EXPECT_EQ(text.find(c.answer.body), std::string::npos) << text;
    } catch (const FormatError& error) {
        ASSERT_EQ(c.expect, Expect::typeError) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.errorPiece), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, YoxApiReplyTest, testing::ValuesIn(replyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YoxApiTest, SystemRoleInAPageIsAnArgumentError)
{
    test::BackendTestBed bed;
    bed.backend.script("listMessagesForOpenaiSession",
                       {{200, R"({"items":[{"content":"x","role":"system","timestamp":1,"openAiSession":{"id":"s"},)"
                              R"("proToolsSession":{"name":"n","path":"p"},"modality":"text"}]})"}});
    try {
        test::run(bed.api.listMessagesForOpenaiSession("s", std::nullopt));
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(std::string(error.what()), "`system` is not one of the supported values: assistant, user");
    }
}

TEST(YoxApiTest, SessionIdsThatWouldChangeTheRouteAreRefused)
{
    test::BackendTestBed bed;
    for (const std::string id : {"", ".", ".."}) {
        try {
            test::run(bed.api.listMessagesForOpenaiSession(id, std::nullopt));
            ADD_FAILURE() << "no error for \"" << id << "\"";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), "The session id \"" + id + "\" cannot stand in a path");
        }
    }
    EXPECT_TRUE(bed.backend.requests().empty());
}

HttpErrorKind failureKind(test::BackendTestBed& bed)
{
    try {
        test::run(bed.api.getUserProfile());
    } catch (const HttpError& error) {
        EXPECT_EQ(error.route(), "GET /users/me");
        EXPECT_FALSE(error.status().has_value());
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return HttpErrorKind::other;
}

TEST(YoxApiTest, SlowReplyPastTheReceiveTimeoutFails)
{
    auto options = ApiConfig::yoxApiClientOptions("localhost");
    options.receiveTimeout = 100ms;
    test::BackendTestBed bed(options);
    bed.backend.script("getUserProfile", {{200, R"({"display_name":"Ada"})", 5s}});
    EXPECT_EQ(failureKind(bed), HttpErrorKind::receiveTimeout);
}

TEST(YoxApiTest, DroppedConnectionFails)
{
    test::BackendTestBed bed;
    // Qt sends a request again once when the connection closes before any answer, so every
    // attempt is dropped.
    bed.backend.setAnswer("getUserProfile", {200, "", 0ms, true});
    EXPECT_EQ(failureKind(bed), HttpErrorKind::connectionError);
}

TEST(YoxApiTest, RefusedConnectionFails)
{
    std::string deadUrl;
    {
        fakebackend::FakeBackend gone;
        deadUrl = gone.baseUrl();
    }
    auto options = ApiConfig::yoxApiClientOptions("localhost");
    options.baseUrl = deadUrl;
    HttpClient client(options, {});
    YoxApiImpl api(client);
    try {
        test::run(api.getUserProfile());
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionError) << error.what();
    }
}

TEST(YoxApiTest, ReplyPastTheSizeCapFails)
{
    auto options = ApiConfig::yoxApiClientOptions("localhost");
    options.maxReplyBytes = 1024;
    test::BackendTestBed bed(options);
    bed.backend.script("getUserProfile", {{200, R"({"display_name":")" + std::string(4096, 'a') + R"("})"}});
    EXPECT_EQ(failureKind(bed), HttpErrorKind::replyTooLarge);
}

} // namespace
} // namespace tandrel
