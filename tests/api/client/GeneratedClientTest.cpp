/*
 * Drives the generated client against the fake backend and checks both sides of each call: what a
 * route puts on the wire (method, path, headers, exact body text and key order) and how the answer
 * becomes an ApiReply or an error. Each test builds a fresh ClientTestBed, so the backend's
 * request log starts empty and any scripted answer applies to that test alone. Requests are filled
 * in through Builder callbacks and run to completion with test::run, and then the recorded
 * requests and the reply wrapper or the thrown error are inspected. Codec failures are expected as
 * RouteCodecError carrying a cause, and status failures as a plain HttpError.
 */
#include "ClientTestBed.h"

#include "api/client/GeneratedRoute.h"
#include "api/client/RouteCodecError.h"
#include "api/models/ModelError.h"
#include "api/models/RegistryModels.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

using api::ApiReply;
using api::Builder;
using api::RouteCodecError;
using api::YOXCurrentState;
using api::YOXRequest;
using api::YOXResponse;

// Lists an object's keys in iteration order. The expected lists are in field order, not
// alphabetical, so the comparison only holds when Json iteration keeps the order in which the keys
// were parsed.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The smallest valid request, for tests that care only about the reply or the headers.
YOXRequest promptOnly()
{
    return YOXRequest::create([](Builder<YOXRequest>& b) { b.set<&YOXRequest::prompt>("Mute the drums"); });
}

// One row of the request table: fill sets fields on the builder, keys is the top-level key order
// expected on the wire, and body is the exact serialized text.
struct RequestCase {
    const char* name;
    std::function<void(Builder<YOXRequest>&)> fill;
    std::vector<std::string> keys;
    const char* body; // exactly as it must go out
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

// With only the prompt set, the nested state is still written as an empty object, while the
// optional sessionID is left out entirely.
const std::vector<RequestCase> requestCases{
    {"PromptOnly", [](Builder<YOXRequest>& b) { b.set<&YOXRequest::prompt>("Mute the drums"); },
     {"prompt", "state"}, R"({"prompt":"Mute the drums","state":{}})"},
    {"WithSessionInfo",
     [](Builder<YOXRequest>& b) {
         b.set<&YOXRequest::prompt>("Mute the drums");
         // nested returns the builder for the state sub-object, so sessionInfo lands inside state.
         // The value is a JSON string, which is why it goes out escaped rather than as a nested
         // object.
         b.nested<&YOXRequest::state>().set<&YOXCurrentState::sessionInfo>(R"({"tracks":[]})");
     },
     {"prompt", "state"}, R"({"prompt":"Mute the drums","state":{"sessionInfo":"{\"tracks\":[]}"}})"},
    // Set in another order than the fields: the keys still come in field order.
    {"WithSessionId",
     [](Builder<YOXRequest>& b) {
         b.set<&YOXRequest::sessionID>("rt_1");
         b.nested<&YOXRequest::state>().set<&YOXCurrentState::sessionInfo>("{}");
         b.set<&YOXRequest::prompt>("Mute the drums");
     },
     {"prompt", "state", "sessionID"}, R"({"prompt":"Mute the drums","state":{"sessionInfo":"{}"},"sessionID":"rt_1"})"},
};

class MessageRouteRequestTest : public testing::TestWithParam<RequestCase> {};

// Checks one case end to end: exactly one request reaches the backend on the processMessage route,
// it carries the token from the fake token source, and its body matches the table both as text and
// as the Json echoed back in reply.request.
TEST_P(MessageRouteRequestTest, PostsTheRequestInObjectFormWithTheUsersToken)
{
    test::ClientTestBed bed;
    bed.tokens->token = "tok-1";
    const YOXRequest request = YOXRequest::create(GetParam().fill);

    // test::run drives the call to completion and yields its ApiReply.
    const ApiReply<YOXResponse> reply = test::run(bed.tandrelApi->getDefaultApi().processMessageMessagePost(request));

    // ASSERT stops the test when the count is wrong, so requests()[0] below is never read from an
    // empty log.
    ASSERT_EQ(bed.backend.requests().size(), 1u);
    const auto& sent = bed.backend.requests()[0];
    EXPECT_EQ(sent.route, "processMessage");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/message");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // The route's own valueless "authorization" entry never goes out beside the interceptor's.
    EXPECT_EQ(sent.headerCount("Authorization"), 1);
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-1");
    // Comparing the key list apart from the full text reports a key-order mismatch separately from
    // a value mismatch.
    EXPECT_EQ(keysOf(Json::parse(sent.body)), GetParam().keys);
    EXPECT_EQ(sent.body, GetParam().body);
    // reply.request holds the body the client sent as Json, so it is compared with the expected
    // text after parsing.
    EXPECT_EQ(reply.request.body, Json::parse(GetParam().body));
}

// The name generator turns each case's name into the test name, so the names in the table must be
// unique and usable as gtest names.
INSTANTIATE_TEST_SUITE_P(Requests, MessageRouteRequestTest, testing::ValuesIn(requestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No answer is scripted, so this reads the backend's default processMessage reply, and the
// expected values below are tied to that default.
TEST(GeneratedClientTest, MessageReplyIsDecodedIntoTheWrapper)
{
    test::ClientTestBed bed;
    const ApiReply<YOXResponse> reply = test::run(bed.tandrelApi->getDefaultApi().processMessageMessagePost(promptOnly()));

    ASSERT_TRUE(reply.data);
    EXPECT_EQ(reply.data->thoughts, "Remove the bus");
    ASSERT_EQ(reply.data->context.operations.size(), 1u);
    EXPECT_EQ(reply.data->context.operations[0].anyOf.firstIndex(), 2u); // the bus member
    EXPECT_EQ(reply.data->context.message, "Done");
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(reply.statusMessage, "OK");
    EXPECT_FALSE(reply.isRedirect);
    EXPECT_TRUE(reply.redirects.empty());
    // findHeader gives something empty when the header is missing, and the fallback to an empty
    // string turns that into a plain mismatch instead of dereferencing nothing.
    EXPECT_EQ(findHeader(reply.headers, "content-type") ? *findHeader(reply.headers, "content-type") : "",
              "application/json");
    EXPECT_EQ(reply.request.method, "POST");
    EXPECT_EQ(reply.request.path, "/message");
    // extra is compared whole, so any additional key in it fails this test.
    EXPECT_EQ(reply.extra, Json::parse(R"({"secure":[]})"));
}

// Uses a token of its own, so the header seen can only come from this test's token source.
TEST(GeneratedClientTest, SessionPassEntryIsPostedAndItsResponseDecoded)
{
    test::ClientTestBed bed;
    bed.tokens->token = "tok-7";
    const auto request = api::SessionPassEntryRequest::create([](Builder<api::SessionPassEntryRequest>& b) {
        b.set<&api::SessionPassEntryRequest::sessionId>("rt_1");
        auto& entry = b.nested<&api::SessionPassEntryRequest::entry>();
        entry.set<&api::SessionPassEntryIn::key>("prompt");
        entry.set<&api::SessionPassEntryIn::timestamp>(1700000000000);
        b.set<&api::SessionPassEntryRequest::proToolsSessionName>("Song");
    });

    const auto reply = test::run(bed.tandrelApi->getSessionPassApi().appendSessionPassEntrySessionPassEntryPost(request));

    ASSERT_EQ(bed.backend.requests().size(), 1u);
    const auto& sent = bed.backend.requests()[0];
    EXPECT_EQ(sent.route, "appendSessionPassEntry");
    EXPECT_EQ(sent.path, "/session-pass/entry");
    EXPECT_EQ(sent.headerCount("Authorization"), 1);
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-7");
    // "value" is written as null while absent; the unset optional keys are left out.
    EXPECT_EQ(sent.body, R"({"sessionId":"rt_1","entry":{"key":"prompt","value":null,"timestamp":1700000000000},)"
                         R"("proToolsSessionName":"Song"})");
    ASSERT_TRUE(reply.data);
    EXPECT_TRUE(reply.data->ok);
    EXPECT_EQ(reply.data->id, "e1");
    EXPECT_EQ(reply.data->storedAt, "2024-03-05T14:07:09.123Z");
}

// tokens->token is never set here, so the interceptor adds no Authorization header at all rather
// than an empty one.
TEST(GeneratedClientTest, NoAuthorizationWithoutAUser)
{
    test::ClientTestBed bed;
    test::run(bed.tandrelApi->getDefaultApi().processMessageMessagePost(promptOnly()));
    ASSERT_EQ(bed.backend.requests().size(), 1u);
    EXPECT_EQ(bed.backend.requests()[0].headerCount("Authorization"), 0);
}

TEST(GeneratedClientTest, NullReplyGivesAWrapperWithoutRecord)
{
    test::ClientTestBed bed;
    // script replaces the route's answer with the ones listed. A JSON null body is a successful
    // reply with no record, so data is empty while the status stays 200.
    bed.backend.script("processMessage", {{200, "null"}});
    const auto reply = test::run(bed.tandrelApi->getDefaultApi().processMessageMessagePost(promptOnly()));
    EXPECT_FALSE(reply.data);
    EXPECT_EQ(reply.statusCode, 200);
}

// Replies that arrive fine but do not read as a YOXResponse.
struct UnreadableCase {
    const char* name;
    const char* body;
};

void PrintTo(const UnreadableCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each body is valid JSON that fails only when decoded into YOXResponse: an operation typed Bus, a
// missing thoughts, a role outside the known ones, and an array where an object is expected.
const std::vector<UnreadableCase> unreadableCases{
    // One operation of the wrong kind spoils the whole reply.
    {"OneUnreadableOperation",
     R"({"thoughts":"x","context":{"operations":[{"operationType":"bus","action":"remove","trackName":"Bass"},)"
     R"({"operationType":"Bus","action":"remove"}]}})"},
    {"NoThoughts", R"({"context":{"operations":[]}})"},
    {"UnknownRole", R"({"thoughts":"x","messages":[{"role":"tool","content":"c"}]})"},
    {"NotAnObject", R"([1,2])"},
};

class UnreadableReplyTest : public testing::TestWithParam<UnreadableCase> {};

// A decoding failure after a 200 surfaces as a RouteCodecError of kind other. It keeps the route
// label, the status and the raw reply text, and holds the FormatError raised by decoding as its
// cause.
TEST_P(UnreadableReplyTest, IsAGeneralHttpErrorCarryingTheCauseAndTheReply)
{
    test::ClientTestBed bed;
    bed.backend.script("processMessage", {{200, GetParam().body}});
    try {
        test::run(bed.tandrelApi->getDefaultApi().processMessageMessagePost(promptOnly()));
        // Reached only if the call returned normally, which would mean the body was accepted.
        FAIL() << "no error";
    } catch (const RouteCodecError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::other);
        EXPECT_EQ(error.route(), "POST /message");
        EXPECT_EQ(error.status(), 200);
        // Both sides are parsed, so only the reply's content must survive, not its exact spacing.
        EXPECT_EQ(Json::parse(error.replyBody()), Json::parse(GetParam().body));
        EXPECT_THROW(std::rethrow_exception(error.cause()), FormatError);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, UnreadableReplyTest, testing::ValuesIn(unreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 500 is not a codec failure: it reaches the caller as an HttpError of kind badResponse, and the
// dynamic_cast confirms it is not the RouteCodecError subtype.
TEST(GeneratedClientTest, ErrorStatusPassesAsTheClientsOwnError)
{
    test::ClientTestBed bed;
    bed.backend.script("appendSessionPassEntry", {{500, R"({"detail":"boom"})"}});
    const auto request = api::SessionPassEntryRequest::create([](Builder<api::SessionPassEntryRequest>& b) {
        b.set<&api::SessionPassEntryRequest::sessionId>("rt_1");
        b.nested<&api::SessionPassEntryRequest::entry>().set<&api::SessionPassEntryIn::key>("k");
        b.nested<&api::SessionPassEntryRequest::entry>().set<&api::SessionPassEntryIn::timestamp>(1);
    });
    try {
        test::run(bed.tandrelApi->getSessionPassApi().appendSessionPassEntrySessionPassEntryPost(request));
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(dynamic_cast<const RouteCodecError*>(&error), nullptr);
        EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
        EXPECT_EQ(error.status(), 500);
    }
}

TEST(GeneratedClientTest, BodyThatFailsToWriteIsNeverSent)
{
    test::ClientTestBed bed;
    // A date-time outside UTC cannot be written; the routes share this one path.
    api::UserResponse body;
    body.email = "ada@example.com";
    body.id = "u1";
    // The two date-times differ only in their second field. The cause's text checked below names
    // UTC, so the false one is what stops writing.
    body.createdAt = api::DateTime{0, false};
    body.updatedAt = api::DateTime{0, true};
    // A bare HttpClient with no interceptors, so the failure can only come from writing the body
    // and not from a token source.
    const auto client = std::make_shared<HttpClient>(HttpClientOptions{bed.backend.baseUrl()},
                                                     std::vector<std::shared_ptr<HttpInterceptor>>{});
    try {
        // A UserResponse body is posted on the session-pass path. The route need not fit the body,
        // because writing fails before anything is sent.
        test::run(api::postModel<api::SessionPassEntryResponse>(client, "/session-pass/entry", body));
        FAIL() << "no error";
    } catch (const RouteCodecError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::other);
        EXPECT_EQ(error.route(), "POST /session-pass/entry");
        // No status and an empty reply body show the request never got an answer.
        EXPECT_FALSE(error.status());
        EXPECT_TRUE(error.replyBody().empty());
        try {
            std::rethrow_exception(error.cause());
        } catch (const ArgumentError& cause) {
            EXPECT_STREQ(cause.what(), "Must be in utc for serialization.");
        }
    }
    // Lets pending work run before checking, so a request that was queued but not yet delivered
    // would still show up in the log.
    test::processEvents();
    EXPECT_TRUE(bed.backend.requests().empty());
}

// Builds TandrelApi directly only to read the options it gives its HttpClient. Nothing is sent, so
// the address never has to answer.
TEST(GeneratedClientTest, TandrelApiClientHasTheRouteTimeOutsAndNoDefaultHeaders)
{
    const api::TandrelApi tandrelApi("http://127.0.0.1:9", {});
    const auto& options = tandrelApi.httpClient().options();
    EXPECT_EQ(options.baseUrl, "http://127.0.0.1:9");
    EXPECT_EQ(options.connectTimeout, std::chrono::seconds(30));
    EXPECT_EQ(options.receiveTimeout, std::chrono::seconds(30));
    EXPECT_EQ(options.deadline, std::chrono::seconds(60));
    EXPECT_TRUE(options.defaultHeaders.empty());
}

} // namespace
} // namespace tandrel
