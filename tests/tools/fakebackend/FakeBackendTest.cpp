// The fake backend as strict as the service: the client secret goes only to a signed-in user,
// named by a valid ID token of the account service.
#include "fakebackend/FakeBackend.h"

#include "core/json/Json.h"
#include "peers/ClientSecrets.h"
#include "support/TestSupport.h"
#include "tools/peers/RawHttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::fakebackend {
namespace {

using namespace std::chrono_literals;

std::string sessionRequest(const std::vector<std::string>& authorizations)
{
    std::string request = "GET /session?provider=openai HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& value : authorizations)
        request += "Authorization: " + value + "\r\n";
    return request + "\r\n";
}

TEST(FakeBackend, TheClientSecretGoesOnlyToASignedInUser)
{
    const std::string valid = mintIdToken();
    struct Case {
        const char* name;
        std::vector<std::string> authorizations;
        std::optional<std::string> refusal; // the error body's detail; nothing: the secret
    };
    const std::vector<Case> cases = {
        {"a valid ID token", {"Bearer " + valid}, std::nullopt},
        {"the scheme in other letters", {"bearer " + valid}, std::nullopt},
        {"no token", {}, "Not authenticated"},
        {"a made-up token", {"Bearer tok-1"}, "the bearer token is not a JWT"},
        {"a token of three parts that are no JSON", {"Bearer a.b.c"}, "the bearer token is not a JWT"},
        {"an ID token that has expired", {"Bearer " + mintIdToken({.lifetime = -1s})}, "the ID token has expired"},
        {"another service's ID token", {"Bearer " + mintIdToken({.issuer = "https://accounts.google.com"})},
         "the ID token is not the account service's"},
        {"an ID token for no project", {"Bearer " + mintIdToken({.audience = ""})}, "the ID token names no project"},
        {"another project's ID token", {"Bearer " + mintIdToken({.audience = "other-project"})},
         "the ID token is for another project"},
        {"an ID token naming no user", {"Bearer " + mintIdToken({.subject = ""})}, "the ID token names no user"},
        {"the token without its scheme", {valid}, "the Authorization header is not a bearer token"},
        {"another scheme", {"Basic " + valid}, "the Authorization header is not a bearer token"},
        {"the scheme alone", {"Bearer "}, "the Authorization header is not a bearer token"},
        {"two tokens", {"Bearer " + valid, "Bearer " + valid}, "more than one Authorization header"},
    };
    FakeBackend backend;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = test::rawExchange(backend.port(), sessionRequest(c.authorizations));
        ASSERT_TRUE(answer);
        const Json body = Json::parse(answer->body, nullptr, false);
        if (c.refusal) {
            EXPECT_EQ(answer->status, 401) << answer->head;
            EXPECT_EQ(body, (Json{{"detail", *c.refusal}}));
            continue;
        }
        ASSERT_EQ(answer->status, 200) << answer->head;
        EXPECT_EQ(body["id"], "sess_1");
        EXPECT_EQ(body["model"], "gpt-realtime");
        const std::string secret = body["client_secret"]["value"].get<std::string>();
        EXPECT_EQ(peers::ClientSecrets::shared().check(secret), peers::ClientSecrets::Verdict::valid);
    }
    ASSERT_EQ(backend.requests().size(), cases.size());
    EXPECT_EQ(backend.requests().back().route, "getSession");
}

// The check belongs to the issued secret wherever a test puts it; an answer a test scripts is
// given as scripted.
TEST(FakeBackend, ASecretWithItsOwnLifetimeIsStillOnlyForASignedInUser)
{
    FakeBackend backend;
    backend.setAnswer("getSession", issuedSession(1h));
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({})).value().status, 401);
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({"Bearer " + mintIdToken()})).value().status, 200);

    backend.script("getSession", {{503, R"({"detail":"down"})"}});
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({})).value().status, 503);
}

// The backend serves the users of its own project only, whichever project it is given.
TEST(FakeBackend, AnIdTokenIsTakenOnlyForTheBackendsOwnProject)
{
    FakeBackend backend;
    const std::string emulators = "Bearer " + mintIdToken({.audience = kEmulatorProject});
    const std::string others = "Bearer " + mintIdToken({.audience = "other-project"});
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({emulators})).value().status, 200);
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({others})).value().status, 401);

    backend.setAccountProject("other-project");
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({others})).value().status, 200);
    const auto refused = test::rawExchange(backend.port(), sessionRequest({emulators})).value();
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(Json::parse(refused.body), (Json{{"detail", "the ID token is for another project"}}));
}

// A token minted on the peers' clock lives on that clock, as the service's own time.
TEST(FakeBackend, AnIdTokenExpiresOnThePeersClock)
{
    const std::string token = mintIdToken({.lifetime = 1h});
    FakeBackend backend;
    EXPECT_EQ(test::rawExchange(backend.port(), sessionRequest({"Bearer " + token})).value().status, 200);
    const peers::ScopedPeerClock later([] { return std::chrono::system_clock::now() + 2h; });
    const auto answer = test::rawExchange(backend.port(), sessionRequest({"Bearer " + token})).value();
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(Json::parse(answer.body), (Json{{"detail", "the ID token has expired"}}));
}

// How the first of the answers on a connection goes out: at once, late, slowly, or both, or at
// once but past what the sockets buffer, so that it is still going out when it is complete.
struct FirstAnswer {
    const char* name;
    std::chrono::milliseconds delay;
    std::chrono::milliseconds trickle;
    std::size_t padding = 0; // bytes added to its body

    ScriptedAnswer answer() const
    {
        const std::string text = "first, and longer than the second" + std::string(padding, '.');
        ScriptedAnswer first{200, R"({"answer":")" + text + R"("})", delay};
        first.trickle = trickle;
        return first;
    }
};

const std::vector<FirstAnswer>& firstAnswers()
{
    static const std::vector<FirstAnswer> cases = {
        {"the first at once", 0ms, 0ms},
        {"the first late", 300ms, 0ms},
        {"the first trickled", 0ms, 5ms},
        {"the first late and trickled", 200ms, 5ms},
        {"the first past the sockets' buffers", 0ms, 0ms, 16 * 1024 * 1024},
    };
    return cases;
}

// Requests sent one behind another on one connection are answered in their order, each answer
// whole, however late or slowly the first goes out; a client that closed its writing side after
// them gets them all, and then the connection ends.
TEST(FakeBackend, AnswersOnOneConnectionGoOutInTheOrderOfTheirRequests)
{
    const std::string message = "POST /message HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
    FakeBackend backend;
    for (const auto& c : firstAnswers()) {
        for (const bool closesWriting : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closesWriting ? ", the client's writing side closed" : ""));
            const ScriptedAnswer first = c.answer();
            backend.script("processMessage", {first, {201, R"({"answer":"second"})"}, {202, R"({"answer":"third"})"}});
            QTcpSocket socket;
            ASSERT_TRUE(test::connectAndSend(socket, backend.port(), message + message + message));
            if (closesWriting)
                test::closeWriting(socket);
            // With its writing side closed, until the connection ends.
            const QByteArray received = test::readAnswers(socket, closesWriting ? 4 : 3);
            const bool closed = socket.state() == QAbstractSocket::UnconnectedState;
            EXPECT_EQ(closed, closesWriting);
            const auto answers = test::wholeAnswers(received, closed);
            ASSERT_EQ(answers.size(), 3u) << received.toStdString();
            EXPECT_EQ(answers[0].status, 200);
            // Compared without printing: a body may run to megabytes.
            EXPECT_EQ(answers[0].body.size(), first.body.size());
            EXPECT_TRUE(answers[0].body == first.body);
            EXPECT_EQ(answers[1].status, 201);
            EXPECT_EQ(answers[1].body, R"({"answer":"second"})");
            EXPECT_EQ(answers[2].status, 202);
            EXPECT_EQ(answers[2].body, R"({"answer":"third"})");
        }
    }
}

// HEAD takes the GET route of its path and gets the head of that answer alone, however late or
// slowly its body would go: the answer behind it on the connection is whole.
TEST(FakeBackend, AHeadRequestGetsTheHeadOfItsGetAnswerAndNoBody)
{
    const std::string session = "GET /session?provider=openai HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    FakeBackend backend;
    for (const auto& c : firstAnswers()) {
        SCOPED_TRACE(c.name);
        const ScriptedAnswer first = c.answer();
        backend.script("getSession", {first, {201, R"({"answer":"second"})"}});
        backend.clearRequests();
        QTcpSocket socket;
        ASSERT_TRUE(test::connectAndSend(socket, backend.port(), "HEAD" + session.substr(3) + session));
        const QByteArray received = test::readAnswers(socket, 2, 1);
        QByteArray rest;
        const auto answers = test::wholeAnswers(received, false, 1, &rest);
        ASSERT_EQ(answers.size(), 2u) << received.toStdString();
        EXPECT_EQ(answers[0].status, 200) << answers[0].head;
        EXPECT_NE(answers[0].head.find("\r\nContent-Length: " + std::to_string(first.body.size())), std::string::npos)
            << answers[0].head;
        EXPECT_EQ(answers[1].status, 201) << answers[1].head;
        EXPECT_EQ(answers[1].body, R"({"answer":"second"})");
        EXPECT_TRUE(rest.isEmpty()) << "past the answers: " << rest.toStdString();
        ASSERT_EQ(backend.requests().size(), 2u);
        EXPECT_EQ(backend.requests()[0].method, "HEAD");
        EXPECT_EQ(backend.requests()[0].route, "getSession");
    }
}

} // namespace
} // namespace tandrel::fakebackend
