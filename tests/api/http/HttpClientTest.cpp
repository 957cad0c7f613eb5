/*
 * Exercises HttpClient against a local fake backend that records every request it receives and
 * answers each route from a scripted list, used in order, or with a default 200. The tests cover
 * interceptor order around replies and errors, case-insensitive header replacement, JSON bodies,
 * redirects by origin, nesting limits on replies, a whole-reply deadline, Retry-After parsing and
 * the percent-encoding helpers. Each test builds a fresh backend and client and scripts a route
 * before the send it should affect. test::run drives the returned coroutine to completion and lets
 * its exception propagate.
 */
#include "api/http/HttpClient.h"
#include "api/interceptor/AuthInterceptor.h"
#include "fakebackend/FakeBackend.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// Writes down what the chain showed it, tagged with its name.
class RecordingInterceptor : public HttpInterceptor {
public:
    // seen is shared by every recorder in a test, so their entries interleave in one log in call
    // order.
    RecordingInterceptor(std::string name, std::shared_ptr<std::vector<std::string>> seen)
        : name_(std::move(name)), seen_(std::move(seen))
    {
    }

    // Sets X-Step to its own name; with two recorders, the server receives only the later one's
    // value, which shows that setHeader replaces rather than appends.
    QCoro::Task<void> onRequest(HttpRequest& request) override
    {
        seen_->push_back(name_ + " request " + request.route());
        setHeader(request.headers, "X-Step", name_);
        co_return;
    }
    void onResponse(const HttpRequest&, HttpResponse& response) override
    {
        seen_->push_back(name_ + " response " + std::to_string(response.status));
    }
    void onError(const HttpRequest&, const HttpError& error) override
    {
        // Logs 0 when the error carries no status.
        seen_->push_back(name_ + " error " + std::to_string(error.status().value_or(0)));
    }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> seen_;
};

// Always yields the token "fresh" and ignores its argument, so AuthInterceptor's header is
// predictable.
class FixedToken : public IdTokenProvider {
public:
    QCoro::Task<std::optional<std::string>> currentUserIdToken(bool) override { co_return std::string("fresh"); }
};

HttpClientOptions optionsFor(const fakebackend::FakeBackend& backend)
{
    HttpClientOptions options;
    options.baseUrl = backend.baseUrl() + "/";
    // Sent on every request. The header test shows that a request's own content-type, whatever its
    // case, replaces this default instead of joining it.
    options.defaultHeaders = {{"Content-Type", "application/json"}, {"X-Default", "1"}};
    return options;
}

HttpRequest profileRequest()
{
    // The method is left at its default, which the route strings show as GET; the fake backend
    // knows this route as getUserProfile.
    HttpRequest request;
    request.path = "/users/me";
    return request;
}

TEST(HttpClientTest, InterceptorsRunInOrderAroundReplyAndError)
{
    fakebackend::FakeBackend backend;
    auto seen = std::make_shared<std::vector<std::string>>();
    HttpClient client(optionsFor(backend), {std::make_shared<RecordingInterceptor>("a", seen),
                                            std::make_shared<RecordingInterceptor>("b", seen)});
    // No script is set yet, so the backend's default 200 answers.
    EXPECT_EQ(test::run(client.send(profileRequest())).status, 200);
    backend.script("getUserProfile", {{404, "{}"}});
    EXPECT_THROW(test::run(client.send(profileRequest())), HttpError);

    // Requests pass a then b, and replies and errors also reach a before b rather than unwinding
    // in reverse.
    EXPECT_EQ(*seen, (std::vector<std::string>{"a request GET /users/me", "b request GET /users/me", "a response 200",
                                               "b response 200", "a request GET /users/me", "b request GET /users/me",
                                               "a error 404", "b error 404"}));
    // The later step's header replaced the earlier one's.
    EXPECT_EQ(backend.requests()[0].headerCount("X-Step"), 1);
    EXPECT_EQ(backend.requests()[0].header("X-Step"), "b");
}

TEST(HttpClientTest, HeaderNamesReplaceWhateverTheirCase)
{
    fakebackend::FakeBackend backend;
    HttpClient client(optionsFor(backend), {std::make_shared<AuthInterceptor>(std::make_shared<FixedToken>())});
    HttpRequest request = profileRequest();
    // Lower-case names from the caller: Authorization is replaced by the interceptor's fresh
    // token, Content-Type from the request wins over the default, and each ends up sent once.
    request.headers = {{"authorization", "Bearer stale"}, {"content-type", "application/json; charset=utf-8"}};
    test::run(client.send(request));

    const auto& sent = backend.requests().at(0);
    EXPECT_EQ(sent.headerCount("Authorization"), 1);
    EXPECT_EQ(sent.header("Authorization"), "Bearer fresh");
    EXPECT_EQ(sent.headerCount("Content-Type"), 1);
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(sent.header("X-Default"), "1");
}

TEST(HttpClientTest, BodyIsSentAsJsonAndEmptyReplyIsNull)
{
    fakebackend::FakeBackend backend;
    HttpClient client(optionsFor(backend), {});
    // An empty 200 body, which the client turns into a null JSON value instead of a parse error.
    backend.script("saveUserMessage", {{200, ""}});
    HttpRequest request;
    request.method = "POST";
    request.path = "/message-history";
    request.body = Json{{"b", 1}, {"a", "é"}};
    const auto response = test::run(client.send(request));
    EXPECT_TRUE(response.body.is_null());
    // Keys keep the order they were inserted in (b before a), and é is sent as raw UTF-8, not
    // escaped.
    EXPECT_EQ(backend.requests().at(0).body, R"({"b":1,"a":"é"})");
}

// A redirect's target on the other backend: same path, another port.
fakebackend::ScriptedAnswer redirectTo(int status, const std::string& location)
{
    // The body is empty; only the status and the Location header matter.
    fakebackend::ScriptedAnswer answer{status, ""};
    answer.headers = {{"Location", location}};
    return answer;
}

// A POST with a body, to show that 307 and 308, which keep the method and body, still aren't
// followed to another origin.
HttpRequest saveRequest()
{
    HttpRequest request;
    request.method = "POST";
    request.path = "/message-history";
    request.body = Json{{"content", "private words"}};
    return request;
}

TEST(HttpClientTest, RedirectsToAnotherOriginAreRefusedAndSendNothingThere)
{
    fakebackend::FakeBackend backend;
    fakebackend::FakeBackend elsewhere;
    HttpClient client(optionsFor(backend), {std::make_shared<AuthInterceptor>(std::make_shared<FixedToken>())});
    const struct {
        const char* route;
        HttpRequest request;
        int status;
    } cases[] = {
        {"getUserProfile", profileRequest(), 301}, {"getUserProfile", profileRequest(), 302},
        {"getUserProfile", profileRequest(), 307}, {"getUserProfile", profileRequest(), 308},
        {"saveUserMessage", saveRequest(), 307},   {"saveUserMessage", saveRequest(), 308},
    };
    for (const auto& c : cases) {
        // Location points at the second backend with the same path, so only the origin differs
        // from the request.
        backend.script(c.route, {redirectTo(c.status, elsewhere.baseUrl() + c.request.path)});
        try {
            test::run(client.send(c.request));
            ADD_FAILURE() << c.request.route() << " " << c.status << " followed";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpErrorKind::redirectRefused) << error.what();
            EXPECT_EQ(std::string(error.what()), c.request.route() + ": the server redirected to another origin");
        }
    }
    EXPECT_FALSE(backend.requests().empty());
    // The first backend saw every attempt and the second none, so the refusal comes before
    // anything is sent to the other origin.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(HttpClientTest, RedirectsWithinTheOriginAreFollowedWithTheirHeaders)
{
    fakebackend::FakeBackend backend;
    HttpClient client(optionsFor(backend), {std::make_shared<AuthInterceptor>(std::make_shared<FixedToken>())});
    backend.script("getUserProfile", {redirectTo(307, backend.baseUrl() + "/users/me")});
    const auto response = test::run(client.send(profileRequest()));
    EXPECT_EQ(response.status, 200);
    // redirects lists each followed URL, one entry here.
    EXPECT_EQ(response.redirects, std::vector<std::string>{backend.baseUrl() + "/users/me"});
    // Qt may send a request again on a fresh connection; every one carried the token here.
    ASSERT_GE(backend.requests().size(), 2u);
    for (const auto& sent : backend.requests())
        EXPECT_EQ(sent.header("Authorization"), "Bearer fresh");
}

TEST(HttpClientTest, DeepBodiesAreClearErrorsOnBothRoads)
{
    fakebackend::FakeBackend backend;
    HttpClient client(optionsFor(backend), {});
    // Both depths are far past the 64-level limit, and each must produce the same message.
    for (const std::size_t depth : {10'000u, 1'000'000u}) {
        const std::string body = std::string(depth, '[') + std::string(depth, ']');
        // The 200 answer goes down the success road and raises FormatError; the 500 answer goes
        // down the error road, which keeps the body as text.
        backend.script("getUserProfile", {{200, body}, {500, body}});
        try {
            test::run(client.send(profileRequest()));
            ADD_FAILURE() << depth << " parsed";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()), "GET /users/me: the reply nests deeper than 64 levels");
        }
        try {
            test::run(client.send(profileRequest()));
            ADD_FAILURE() << depth << " no error";
        } catch (const HttpError& error) {
            // Kept as text for whoever reads it, through the same bounds.
            EXPECT_EQ(error.status(), 500);
            // The kept body is the full length, none of it cut off.
            EXPECT_EQ(error.replyBody().size(), body.size());
            EXPECT_FALSE(json::tryParse(error.replyBody()));
        }
    }
}

TEST(HttpClientTest, AReplyOfManyMembersIsRead)
{
    fakebackend::FakeBackend backend;
    HttpClient client(optionsFor(backend), {});
    std::string body = R"({"display_name":"Ana")";
    for (int i = 0; i < 200'000; ++i)
        body += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    backend.script("getUserProfile", {{200, body + "}"}});
    const auto reply = test::run(client.send(profileRequest()));
    // 200,000 generated members plus display_name make 200,001, so a wide reply is read whole even
    // though deep ones are refused.
    ASSERT_EQ(reply.body.size(), 200'001u);
    EXPECT_EQ(reply.body.at("display_name"), "Ana");
    EXPECT_EQ(reply.body.at("m199999"), 199'999);
}

TEST(HttpClientTest, ATrickledReplyEndsAtTheDeadline)
{
    fakebackend::FakeBackend backend;
    HttpClientOptions options = optionsFor(backend);
    options.receiveTimeout = std::chrono::seconds(30);
    // The receive time-out is 30 s per gap, the deadline 300 ms. The body is 219 bytes at 50 ms
    // each, about 11 s, so only the deadline can end it.
    options.deadline = std::chrono::milliseconds(300);
    HttpClient client(options, {});
    fakebackend::ScriptedAnswer slow{200, R"({"display_name":")" + std::string(200, 'a') + R"("})"};
    slow.trickle = std::chrono::milliseconds(50); // every byte well within the receive time-out
    backend.script("getUserProfile", {slow});
    try {
        test::run(client.send(profileRequest()));
        FAIL() << "no error";
    } catch (const HttpError& error) {
        // The kind is still receiveTimeout when the deadline fires, and the message states the
        // deadline in milliseconds.
        EXPECT_EQ(error.kind(), HttpErrorKind::receiveTimeout);
        EXPECT_EQ(std::string(error.what()), "GET /users/me: no complete reply within 300 ms");
    }
}

TEST(HttpClientTest, RetryAfterComesWithTheError)
{
    fakebackend::FakeBackend backend;
    HttpClient client(optionsFor(backend), {});
    const struct {
        // Expected Retry-After per header: whole seconds with surrounding spaces trimmed, a past
        // HTTP date as zero, a negative, non-numeric or empty value as none, and huge numbers or
        // far dates capped at HttpError::maxRetryAfter.
        int status;
        std::string header;
        std::optional<std::chrono::seconds> retryAfter;
    } cases[] = {
        {429, "120", std::chrono::seconds(120)},
        {503, " 7 ", std::chrono::seconds(7)},
        {429, "Wed, 21 Oct 2015 07:28:00 GMT", std::chrono::seconds(0)}, // a date gone by
        {429, "soon", std::nullopt},
        {429, "-5", std::nullopt},
        {429, "9223372036854775807", HttpError::maxRetryAfter},
        {503, "Fri, 31 Dec 9999 23:59:59 GMT", HttpError::maxRetryAfter},
        {429, "", std::nullopt},
    };
    for (const auto& c : cases) {
        fakebackend::ScriptedAnswer answer{c.status, "{}"};
        // An empty string means the answer carries no Retry-After header at all.
        if (!c.header.empty())
            answer.headers = {{"Retry-After", c.header}};
        backend.script("getUserProfile", {answer});
        try {
            test::run(client.send(profileRequest()));
            ADD_FAILURE() << "no error";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.status(), c.status);
            EXPECT_EQ(error.retryAfter(), c.retryAfter) << "\"" << c.header << "\"";
        }
    }
}

TEST(HttpClientTest, PercentEncodingKeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(percentEncode("sess_1-A~z"), "sess_1-A~z");
    // Reserved characters become %XX with upper-case hex, % included, so encoded text is encoded
    // again.
    EXPECT_EQ(percentEncode("/?#%"), "%2F%3F%23%25");
    EXPECT_EQ(percentEncode("v1.2"), "v1.2");
    // Dots inside a segment are allowed, but empty, "." and ".." are refused because they would
    // change the path when resolved.
    EXPECT_EQ(pathSegment("..x", "id"), "..x");
    for (const std::string id : {"", ".", ".."})
        EXPECT_THROW(pathSegment(id, "id"), ArgumentError) << id;
    // é is encoded byte by byte from its UTF-8 form, and space becomes %20 rather than +.
    EXPECT_EQ(percentEncode("a b&c=é"), "a%20b%26c%3D%C3%A9");
}

} // namespace
} // namespace tandrel
