/*
 * Drives each network entity through one table of cases. Each row names a reader, a JSON input,
 * and either the expected text form plus the JSON written back, or the exception class and exact
 * message the read must raise. The parameterised test parses the row's input, calls its reader,
 * and takes the branch the row's Fails value selects. Separate tests check the usage request's
 * nested JSON and ISO times, that equality and hashing follow every field, and that a client
 * secret's value reaches the written JSON but never a text form.
 */
#include "api/entity/MessageNetwork.h"
#include "api/entity/SessionResponseNetwork.h"
#include "api/entity/UsageNetwork.h"
#include "api/entity/UserProfileData.h"

#include "support/RecordReading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>

namespace tandrel {
namespace {

using test::Reader;
using test::readerOf;

// Selects the test branch. `no` compares the text and the written JSON. `withTypeError` catches
// only FormatError (or classes derived from it), and `withArgumentError` catches only
// ArgumentError, each then matching the message.
enum class Fails { no, withTypeError, withArgumentError };

// One table row; failing rows leave jsonOut empty because the failure branches never read it.
struct EntityCase {
    const char* name;
    // Called with the parsed input; on success it returns the entity's text form and the JSON it
    // writes back, otherwise it throws.
    Reader read;
    std::string jsonIn;
    Fails fails;
    std::string textOrError; // the text form, or the error's text
    std::string jsonOut;     // empty: the same as jsonIn
};

// Googletest finds this overload when it prints a parameter, so failure output shows the row's
// name instead of the struct's bytes.
void PrintTo(const EntityCase& c, std::ostream* os)
{
    *os << c.name;
}

// Missing or null model reads as a default name that is then both shown and written, and unknown
// keys inside or beside client_secret are dropped on write.
const auto session = readerOf<SessionResponseNetwork>();
// An absent nextCursor is written back as null; every item must be an object, and the error names
// the list, "items", rather than the item's position.
const auto messages = readerOf<MessagesPage>();
// Every id must be text; a number among them fails, naming the list and the offending value.
const auto sessions = readerOf<SessionsPage>();
// Role accepts only assistant and user, and modality only text and voice; a missing role or a
// non-text modality raises ArgumentError listing the choices. A real timestamp of 2.5 is truncated
// to 2, and absent nested members such as itemId are written back as null.
const auto message = readerOf<MessageNetwork>();
const auto saved = readerOf<SaveResponse>();
// The total is kept as a real, so an integer 12 is shown and written as 12.0.
const auto usage = readerOf<UsageIngestResponseNetwork>();
// Only display_name is required; absent fields are written as null, except is_active, which
// defaults to true. Zoned times are moved to UTC with three fraction digits, so 05:04:05.5+02:00
// becomes 03:04:05.500Z. A time without a zone keeps its six fraction digits and gains no Z.
const auto profile = readerOf<UserProfileData>();

// Reused by the page row, the single-message row and the equality test; its nulls are spelled out,
// so writing it back reproduces it and the Message row leaves jsonOut empty.
const char* const messageJson =
    R"({"content":"Hi","role":"user","timestamp":1700000000000,"openAiSession":{"id":"s1","itemId":null,"timestamp":null},)"
    R"("proToolsSession":{"name":"none","path":"TBD"},"modality":"voice"})";
// Enums show their type prefix here, as in MessageSenderType.user, while the JSON carries the bare
// name.
const std::string messageText =
    "MessageNetwork(content: Hi, role: MessageSenderType.user, timestamp: 1700000000000, "
    "openAiSession: OpenAISessionNetwork(id: s1, itemId: null, timestamp: null), "
    "proToolsSession: ProToolsSessionNetwork(name: none, path: TBD), modality: AgentModality.voice)";

// A real expiry truncates toward zero, so 60.9 gives 60 and -60.9 gives -60. Values past the
// signed 64-bit range fail: 9223372036854775808 is one over the maximum and is reported as an
// integer, while 1e300 and a value past unsigned 64 bits are reported in double form. A quoted
// number is refused as text. The secret's value is written back but appears in no text form.
const EntityCase entityCases[] = {
    {"SessionWithoutModel", session, R"({"id":"s1","client_secret":{"value":"ek_1","expires_at":60}})", Fails::no,
     "SessionResponseNetwork(id: s1, model: gpt-realtime, clientSecret: ClientSecretNetwork(expiresAt: 60))",
     R"({"id":"s1","model":"gpt-realtime","client_secret":{"value":"ek_1","expires_at":60}})"},
    {"SessionNullModel", session, R"({"id":"s1","model":null,"client_secret":{"value":"ek_1","expires_at":60}})",
     Fails::no, "SessionResponseNetwork(id: s1, model: gpt-realtime, clientSecret: ClientSecretNetwork(expiresAt: 60))",
     R"({"id":"s1","model":"gpt-realtime","client_secret":{"value":"ek_1","expires_at":60}})"},
    {"SessionOtherModelAndUnknownKeys", session,
     R"({"id":"s1","model":"m2","client_secret":{"value":"ek_1","expires_at":5,"extra":1},"x":[1]})", Fails::no,
     "SessionResponseNetwork(id: s1, model: m2, clientSecret: ClientSecretNetwork(expiresAt: 5))",
     R"({"id":"s1","model":"m2","client_secret":{"value":"ek_1","expires_at":5}})"},
    {"ExpiryRealTruncates", session, R"({"id":"s1","client_secret":{"value":"v","expires_at":60.9}})", Fails::no,
     "SessionResponseNetwork(id: s1, model: gpt-realtime, clientSecret: ClientSecretNetwork(expiresAt: 60))",
     R"({"id":"s1","model":"gpt-realtime","client_secret":{"value":"v","expires_at":60}})"},
    {"NegativeRealTruncatesTowardZero", session, R"({"id":"s1","client_secret":{"value":"v","expires_at":-60.9}})",
     Fails::no, "SessionResponseNetwork(id: s1, model: gpt-realtime, clientSecret: ClientSecretNetwork(expiresAt: -60))",
     R"({"id":"s1","model":"gpt-realtime","client_secret":{"value":"v","expires_at":-60}})"},
    {"ExpiryFarOutOfRange", session, R"({"id":"s1","client_secret":{"value":"v","expires_at":1e300}})",
     Fails::withTypeError, "Expected an integer in range for \"expires_at\", got number 1e+300", ""},
    {"ExpiryJustPast64Bits", session, R"({"id":"s1","client_secret":{"value":"v","expires_at":9223372036854775808}})",
     Fails::withTypeError, "Expected an integer in range for \"expires_at\", got integer 9223372036854775808", ""},
    {"ExpiryPastUnsigned64Bits", session,
     R"({"id":"s1","client_secret":{"value":"v","expires_at":123456789012345678901234}})", Fails::withTypeError,
     "Expected an integer in range for \"expires_at\", got number 1.2345678901234569e+23", ""},
    {"ExpiryAsText", session, R"({"id":"s1","client_secret":{"value":"v","expires_at":"60"}})", Fails::withTypeError,
     "Expected a number for \"expires_at\", got string \"60\"", ""},
    {"SessionWithoutSecret", session, R"({"id":"s1"})", Fails::withTypeError,
     "Missing required member \"client_secret\"", ""},
    {"SessionNullId", session, R"({"id":null,"client_secret":{"value":"v","expires_at":1}})", Fails::withTypeError,
     "Expected a value for \"id\", got null", ""},
    {"SessionSecretNotObject", session, R"({"id":"s1","client_secret":"v"})", Fails::withTypeError,
     "Expected an object for \"client_secret\", got string", ""},

    {"MessagesPageWithoutCursor", messages, std::string(R"({"items":[)") + messageJson + "]}", Fails::no,
     "MessagesPage(items: [" + messageText + "], nextCursor: null)",
     std::string(R"({"items":[)") + messageJson + R"(],"nextCursor":null})"},
    {"MessagesPageWithoutItems", messages, R"({"nextCursor":"c2"})", Fails::withTypeError,
     "Missing required member \"items\"", ""},
    {"MessagesPageItemNotObject", messages, R"({"items":[1]})", Fails::withTypeError,
     "Expected an object for \"items\", got integer", ""},
    {"SessionsPage", sessions, R"({"sessionIds":["a","b"],"nextCursor":"c2"})", Fails::no,
     "SessionsPage(sessionIds: [a, b], nextCursor: c2)", ""},
    {"SessionsPageNonTextId", sessions, R"({"sessionIds":["a",5]})", Fails::withTypeError,
     "Expected a text for \"sessionIds\", got integer 5", ""},

    {"Message", message, messageJson, Fails::no, messageText, ""},
    {"MessageSystemRole", message,
     R"({"content":"Hi","role":"system","timestamp":1,"openAiSession":{"id":"s1"},"proToolsSession":{"name":"n","path":"p"},"modality":"text"})",
     Fails::withArgumentError, "`system` is not one of the supported values: assistant, user", ""},
    {"MessageWithoutRole", message,
     R"({"content":"Hi","timestamp":1,"openAiSession":{"id":"s1"},"proToolsSession":{"name":"n","path":"p"},"modality":"text"})",
     Fails::withArgumentError, "A value must be provided. Supported values: assistant, user", ""},
    {"MessageBadModality", message,
     R"({"content":"Hi","role":"assistant","timestamp":1,"openAiSession":{"id":"s1"},"proToolsSession":{"name":"n","path":"p"},"modality":2})",
     Fails::withArgumentError, "`2` is not one of the supported values: text, voice", ""},
    {"MessageNestedNullsWritten", message,
     R"({"modality":"text","content":"Yo","role":"assistant","timestamp":2.5,"openAiSession":{"id":"s1","timestamp":7},"proToolsSession":{"name":"n","path":"p"}})",
     Fails::no,
     "MessageNetwork(content: Yo, role: MessageSenderType.assistant, timestamp: 2, "
     "openAiSession: OpenAISessionNetwork(id: s1, itemId: null, timestamp: 7), "
     "proToolsSession: ProToolsSessionNetwork(name: n, path: p), modality: AgentModality.text)",
     R"({"content":"Yo","role":"assistant","timestamp":2,"openAiSession":{"id":"s1","itemId":null,"timestamp":7},"proToolsSession":{"name":"n","path":"p"},"modality":"text"})"},

    {"SaveResponse", saved, R"({"userId":"u1","messageId":"m1","timestamp":5,"stored":true})", Fails::no,
     "SaveResponse(userId: u1, messageId: m1, timestamp: 5, stored: true)", ""},
    {"SaveResponseWithoutStored", saved, R"({"userId":"u1","messageId":"m1","timestamp":5})", Fails::withTypeError,
     "Missing required member \"stored\"", ""},
    {"UsageReplyIntegerReal", usage, R"({"total_billable_ktokens":12,"period_start":"a","period_end":"b"})", Fails::no,
     "UsageIngestResponseNetwork(totalBillableTokens: 12.0, periodStart: a, periodEnd: b)",
     R"({"total_billable_ktokens":12.0,"period_start":"a","period_end":"b"})"},

    {"ProfileMinimal", profile, R"({"display_name":"Ada"})", Fails::no,
     "UserProfileData(name: Ada, id: null, email: null, photoUrl: null, isActive: true, createdAt: null, "
     "updatedAt: null, lastLogin: null)",
     R"({"display_name":"Ada","id":null,"email":null,"photo_url":null,"is_active":true,"created_at":null,"updated_at":null,"last_login":null})"},
    {"ProfileDates", profile,
     R"({"display_name":"Ada","is_active":false,"created_at":"2024-01-02T03:04:05Z","updated_at":"2024-01-02T05:04:05.5+02:00","last_login":"2024-01-02T03:04:05.123456"})",
     Fails::no,
     "UserProfileData(name: Ada, id: null, email: null, photoUrl: null, isActive: false, "
     "createdAt: 2024-01-02T03:04:05.000Z, updatedAt: 2024-01-02T03:04:05.500Z, lastLogin: 2024-01-02T03:04:05.123456)",
     R"({"display_name":"Ada","id":null,"email":null,"photo_url":null,"is_active":false,"created_at":"2024-01-02T03:04:05.000Z","updated_at":"2024-01-02T03:04:05.500Z","last_login":"2024-01-02T03:04:05.123456"})"},
    {"ProfileBadDate", profile, R"({"display_name":"Ada","created_at":"yesterday"})", Fails::withTypeError,
     "Invalid date format yesterday", ""},
    {"ProfileNonTextName", profile, R"({"display_name":5})", Fails::withTypeError,
     "Expected a text for \"display_name\", got integer 5", ""},
};

// Empty fixture; TestWithParam only needs the parameter type.
class EntityTest : public testing::TestWithParam<EntityCase> {};

TEST_P(EntityTest, ReadsShowsAndWritesBack)
{
    const auto& c = GetParam();
    // Parsed before the switch, so every row's input must be valid JSON, failing rows included.
    const Json in = Json::parse(c.jsonIn);
    switch (c.fails) {
    case Fails::no: {
        const auto outcome = c.read(in);
        EXPECT_EQ(outcome.text, c.textOrError);
        // Both sides pass through dump(), so spacing in the literals doesn't matter. An empty
        // jsonOut demands an exact round trip of the input, as the SessionsPage row does.
        EXPECT_EQ(outcome.written.dump(), Json::parse(c.jsonOut.empty() ? c.jsonIn : c.jsonOut).dump());
        break;
    }
    case Fails::withTypeError:
        try {
            c.read(in);
            // Reached only if the read returned; FAIL() returns from the test body at once.
            FAIL() << "read " << c.jsonIn;
        } catch (const FormatError& error) {
            // The whole message must match, not just a part of it.
            EXPECT_EQ(std::string(error.what()), c.textOrError);
        }
        break;
    case Fails::withArgumentError:
        try {
            c.read(in);
            FAIL() << "read " << c.jsonIn;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), c.textOrError);
        }
        break;
    }
}

// The name generator uses each row's name, so names must be unique and contain only letters,
// digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Records, EntityTest, testing::ValuesIn(entityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixes everything except the time and the provider usage. The values follow the order the JSON
// writes them, from session_id through provider_usage.
UsageIncrementItemNetwork increment(IsoDateTime time, Json providerUsage)
{
    return {"s1", 3, "s1-3", "openai", "gpt-realtime", time, std::move(providerUsage)};
}

TEST(EntityTest, UsageRequestIsWrittenWithNestedObjectsAndIsoTimes)
{
    using namespace std::chrono;
    // The time has whole milliseconds; the second increment adds 456 microseconds. The expected
    // output shows three fraction digits for the first (.123Z) and six for the second (.123456Z).
    const auto at = sys_days(2024y / 3 / 5) + 14h + 7min + 9s + 123ms;
    const UsageIngestRequestNetwork request{
        {increment(IsoDateTime::utc(at), Json{{"total_tokens", 10}}),
         increment(IsoDateTime::utc(at + 456us), Json::object())},
        "realtime"};
    // An empty provider-usage object is written as {}, not null, and each increment keeps its
    // member order.
    EXPECT_EQ(request.toJson().dump(),
              R"({"increments":[{"session_id":"s1","sequence_no":3,"idempotency_key":"s1-3","provider":"openai",)"
              R"("model":"gpt-realtime","timestamp":"2024-03-05T14:07:09.123Z","provider_usage":{"total_tokens":10}},)"
              R"({"session_id":"s1","sequence_no":3,"idempotency_key":"s1-3","provider":"openai","model":"gpt-realtime",)"
              R"("timestamp":"2024-03-05T14:07:09.123456Z","provider_usage":{}}],"channel":"realtime"})");

    // The local time of the user carries no zone designator.
    const auto local = IsoDateTime::local(system_clock::now()).toIso8601();
    // Uses the current clock, so only the missing zone designator can be checked, not the digits.
    EXPECT_EQ(local.find('Z'), std::string::npos) << local;
}

TEST(EntityTest, EqualityAndHashFollowEveryField)
{
    const auto a = MessageNetwork::fromJson(Json::parse(messageJson));
    auto b = a;
    // A copy must compare equal and hash equal.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MessageNetwork>{}(a), std::hash<MessageNetwork>{}(b));
    b.openAiSession.itemId = "item";
    // Changing a field nested inside openAiSession breaks equality, so nested members take part in
    // the comparison.
    EXPECT_NE(a, b);

    // JSON objects compare key by key, whatever order the keys came in.
    const auto at = IsoDateTime::parse("2024-01-01T00:00:00Z");
    const auto x = increment(at, Json::parse(R"({"a":1,"b":{"c":2.0}})"));
    const auto y = increment(at, Json::parse(R"({"b":{"c":2},"a":1})"));
    // Besides key order, 2.0 and 2 compare equal here, so numeric comparison inside provider usage
    // ignores the integer-versus-real form.
    EXPECT_EQ(x, y);
    // Hashing must agree with that equality, or equal increments could land in different buckets.
    EXPECT_EQ(std::hash<UsageIncrementItemNetwork>{}(x), std::hash<UsageIncrementItemNetwork>{}(y));
    EXPECT_NE(x, increment(at, Json::parse(R"({"a":2,"b":{"c":2}})")));

    // Three inserts, two distinct values: the duplicate collapses, so hash and equality cover the
    // secret's value even though its text form leaves it out.
    std::unordered_set<ClientSecretNetwork> secrets{{"v1", 1}, {"v1", 1}, {"v2", 1}};
    EXPECT_EQ(secrets.size(), 2u);
}

TEST(EntityTest, SecretStaysOutOfTheTextForm)
{
    const SessionResponseNetwork response{"s1", "gpt-realtime", {"ek_very_secret", 1700000000}};
    // The text form carries only the expiry.
    EXPECT_EQ(response.clientSecret.toString(), "ClientSecretNetwork(expiresAt: 1700000000)");
    EXPECT_EQ(response.toString().find("ek_very_secret"), std::string::npos);
    // The value is still written to JSON, so it is what the request carries.
    EXPECT_EQ(response.toJson()["client_secret"]["value"], "ek_very_secret");
}

} // namespace
} // namespace tandrel
