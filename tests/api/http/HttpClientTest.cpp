#include "api/http/HttpClient.h"
#include "api/interceptor/AuthInterceptor.h"
#include "fakebackend/FakeBackend.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// Writes down what the chain showed it, tagged with its name.
class RecordingInterceptor : public HttpInterceptor {
public:
    RecordingInterceptor(std::string name, std::shared_ptr<std::vector<std::string>> seen)
        : name_(std::move(name)), seen_(std::move(seen))
    {
    }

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
        seen_->push_back(name_ + " error " + std::to_string(error.status().value_or(0)));
    }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> seen_;
};

class FixedToken : public IdTokenProvider {
public:
    QCoro::Task<std::optional<std::string>> currentUserIdToken(bool) override { co_return std::string("fresh"); }
};

HttpClientOptions optionsFor(const fakebackend::FakeBackend& backend)
{
    HttpClientOptions options;
    options.baseUrl = backend.baseUrl() + "/";
    options.defaultHeaders = {{"Content-Type", "application/json"}, {"X-Default", "1"}};
    return options;
}

HttpRequest profileRequest()
{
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
    EXPECT_EQ(test::run(client.send(profileRequest())).status, 200);
    backend.script("getUserProfile", {{404, "{}"}});
    EXPECT_THROW(test::run(client.send(profileRequest())), HttpError);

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
    backend.script("saveUserMessage", {{200, ""}});
    HttpRequest request;
    request.method = "POST";
    request.path = "/message-history";
    request.body = Json{{"b", 1}, {"a", "é"}};
    const auto response = test::run(client.send(request));
    EXPECT_TRUE(response.body.is_null());
    EXPECT_EQ(backend.requests().at(0).body, R"({"b":1,"a":"é"})");
}

TEST(HttpClientTest, NestingIsCountedOutsideTexts)
{
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {R"([[1]])", true},
        {R"([[[1]]])", false},
        {R"({"a":{"b":[]}})", false},
        {R"(["[[[[", "\"[[[["])", true},
        {R"([{"k\\":"[[["}])", true},
    };
    for (const auto& c : cases) {
        if (c.accepted)
            EXPECT_NO_THROW(checkNesting(c.text, 2, "GET /x")) << c.text;
        else
            EXPECT_THROW(checkNesting(c.text, 2, "GET /x"), FormatError) << c.text;
    }
}

TEST(HttpClientTest, PercentEncodingKeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(percentEncode("sess_1-A~z"), "sess_1-A~z");
    EXPECT_EQ(percentEncode("/?#%"), "%2F%3F%23%25");
    EXPECT_EQ(percentEncode("v1.2"), "v1.2");
    EXPECT_EQ(pathSegment("..x", "id"), "..x");
    for (const std::string id : {"", ".", ".."})
        EXPECT_THROW(pathSegment(id, "id"), ArgumentError) << id;
    EXPECT_EQ(percentEncode("a b&c=é"), "a%20b%26c%3D%C3%A9");
}

} // namespace
} // namespace tandrel
