#include "core/crash/CrashEvent.h"
#include "core/crash/SentryDsn.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

struct DsnCase {
    const char* text;
    bool accepted;
    const char* envelopeUrl;
};

void PrintTo(const DsnCase& c, std::ostream* out)
{
    *out << c.text;
}

class SentryDsnTest : public ::testing::TestWithParam<DsnCase> {};

} // namespace

TEST_P(SentryDsnTest, AcceptsOnlyWhatWeSendTo)
{
    const auto& c = GetParam();
    const auto dsn = SentryDsn::parse(c.text);
    ASSERT_EQ(dsn.has_value(), c.accepted) << c.text;
    if (dsn) {
        EXPECT_EQ(dsn->envelopeUrl(), c.envelopeUrl);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SentryDsnTest,
    ::testing::Values(
        DsnCase{"https://0123456789abcdef0123456789abcdef@o1.ingest.example.io/4501",
                true, "https://o1.ingest.example.io/api/4501/envelope/"},
        DsnCase{"https://abc@example.io:8443/sub/path/7", true, "https://example.io:8443/sub/path/api/7/envelope/"},
        DsnCase{"http://abc@127.0.0.1:9000/42", true, "http://127.0.0.1:9000/api/42/envelope/"},
        DsnCase{"http://abc@example.io/42", false, ""},         // plain http leaves the machine
        DsnCase{"http://abc@localhost:9000/42", false, ""},     // only the loopback address itself
        DsnCase{"ftp://abc@example.io/42", false, ""},
        DsnCase{"https://example.io/42", false, ""},            // no public key
        DsnCase{"https://abc@example.io/project", false, ""},   // project id not a number
        DsnCase{"https://abc@example.io/", false, ""},
        DsnCase{"https://abc:secret@example.io/42", false, ""}, // the old secret-key form
        DsnCase{"not a dsn", false, ""},
        DsnCase{"https://abc@example.io/42?x=1", false, ""}));

TEST(ScrubSecrets, RemovesCredentialsAndBoundsTheText)
{
    const std::string jwt = "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1aWQifQ.c2lnbmF0dXJl";
    const struct {
        std::string text;
        std::string secret;
    } cases[] = {
        {"GET /session failed: Authorization: Bearer sk-live-abcdefghijkl", "sk-live-abcdefghijkl"},
        {"sign-in failed for password=hunter2&email=a@b.c", "hunter2"},
        {R"(body {"email":"a@b.c","password":"hunter2"})", "hunter2"},
        {"refresh with refresh_token=AOEOulZ-long-refresh", "AOEOulZ-long-refresh"},
        {"token " + jwt + " expired", jwt},
        {"client secret: s3cr3t-value", "s3cr3t-value"},
        {"https://host/v1/accounts?key=AIzaSyExampleKey", "AIzaSyExampleKey"},
    };
    for (const auto& c : cases) {
        const std::string scrubbed = scrubSecrets(c.text);
        EXPECT_EQ(scrubbed.find(c.secret), std::string::npos) << scrubbed;
        EXPECT_NE(scrubbed.find("[Filtered]"), std::string::npos) << scrubbed;
    }
    EXPECT_EQ(scrubSecrets("Track \"Bass\" not found"), "Track \"Bass\" not found");
    EXPECT_LE(scrubSecrets(std::string(100000, 'x')).size(), 1100u);
}

TEST(CrashEnvelope, ItemLengthIsThePayloadsByteCount)
{
    const auto dsn = SentryDsn::parse("http://abc@127.0.0.1:9/42");
    ASSERT_TRUE(dsn);
    CrashException exception{"tandrel::StateError", "naïve — ünïcode", "generic", true, {{0x1234, "f", "", {}}}};
    const Json event = makeEvent(newEventId(), 1700000000123, "error", {"r", "e", "host", {}}, exception);
    const std::string envelope = makeEnvelope(*dsn, event, 1700000000456);

    const auto first = envelope.find('\n');
    const auto second = envelope.find('\n', first + 1);
    const Json header = Json::parse(envelope.substr(0, first));
    const Json item = Json::parse(envelope.substr(first + 1, second - first - 1));
    const std::string payload = envelope.substr(second + 1, envelope.size() - second - 2);
    EXPECT_EQ(header["sent_at"], "2023-11-14T22:13:20.456Z");
    EXPECT_EQ(item["length"].get<std::size_t>(), payload.size());
    EXPECT_EQ(Json::parse(payload)["timestamp"], "2023-11-14T22:13:20.123Z");
    EXPECT_EQ(Json::parse(payload)["exception"]["values"][0]["stacktrace"]["frames"][0]["instruction_addr"], "0x1234");
}
