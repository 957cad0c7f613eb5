// The crash peer reads an envelope as the service does: an item's length is taken only when that
// many bytes follow, and what does not read is refused without stopping the peer.
#include "crashpeer/CrashPeer.h"

#include "support/TestSupport.h"
#include "tools/peers/RawHttp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tandrel::crashpeer {
namespace {

// One event item whose header gives `length`, followed by a payload of 9 bytes.
std::string envelopeWithLength(const std::string& length)
{
    return "{\"event_id\":\"e1\"}\n{\"type\":\"event\",\"length\":" + length + "}\n{\"a\":123}\n";
}

std::string post(const std::string& body)
{
    return "POST /api/42/envelope/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-sentry-envelope\r\n"
           "Content-Length: "
           + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(CrashPeer, AnItemLengthIsTakenOnlyWhenThatManyBytesFollow)
{
    struct Case {
        const char* name;
        std::string length;
        std::optional<Json> payload; // nothing: the envelope does not read
    };
    const std::vector<Case> cases = {
        {"the payload's length", "9", Json{{"a", 123}}},
        {"one past the end", "11", std::nullopt},
        {"the largest length", "18446744073709551615", std::nullopt},
        {"a length that wraps back to the envelope's start", "18446744073709551551", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decodeEnvelope(envelopeWithLength(c.length));
        EXPECT_EQ(decoded.has_value(), c.payload.has_value());
        if (!decoded || !c.payload)
            continue;
        ASSERT_EQ(decoded->second.size(), 1u);
        EXPECT_EQ(decoded->second[0].payload, *c.payload);
    }
}

TEST(CrashPeer, AnEnvelopeThatDoesNotReadIsRefusedAndTheNextIsTaken)
{
    CrashPeer peer;
    for (const std::string& body : {envelopeWithLength("18446744073709551615"), std::string("not an envelope")}) {
        SCOPED_TRACE(body);
        const auto refused = test::rawExchange(peer.port(), post(body));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << refused->head;

        const auto taken = test::rawExchange(peer.port(), post(envelopeWithLength("9")));
        ASSERT_TRUE(taken) << "the peer stopped serving";
        EXPECT_EQ(taken->status, 200) << taken->head;
        EXPECT_EQ(Json::parse(taken->body), (Json{{"id", "e1"}}));
    }
    ASSERT_EQ(peer.envelopes().size(), 4u);
    EXPECT_FALSE(peer.envelopes()[0].decoded);
    EXPECT_TRUE(peer.envelopes()[1].decoded);
}

} // namespace
} // namespace tandrel::crashpeer
