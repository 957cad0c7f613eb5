// The peers on Qt's HTTP server refuse a request whose Content-Length gives no one length, as the
// service would, instead of reading it as one without a body; and they go on serving.
#include "RawHttp.h"

#include "analyticspeer/AnalyticsPeer.h"
#include "authemulator/AccountRelay.h"
#include "crashpeer/CrashPeer.h"
#include "fakebackend/FakeBackend.h"
#include "otlpreceiver/OtlpReceiver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel {
namespace {

std::string request(const std::string& target, const std::string& length, const std::string& body)
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length + "\r\n\r\n" + body;
}

TEST(HttpPeers, ARequestWhoseLengthIsNoLengthIsRefusedAndTheNextIsServed)
{
    fakebackend::FakeBackend backend;
    crashpeer::CrashPeer crash;
    otlpreceiver::OtlpReceiver traces;
    analyticspeer::AnalyticsPeer analytics("app-1", "secret-1");
    const std::string envelope = "{\"event_id\":\"e1\"}\n{\"type\":\"event\"}\n{}\n";
    struct Peer {
        const char* name;
        std::uint16_t port;
        std::string target;
        // A body the peer takes, of 3 bytes at least: Qt waits for the body before the peer sees
        // it, whichever of two lengths it goes by.
        std::string body;
        int status; // the peer's answer to that body
    };
    const std::vector<Peer> peers = {
        {"the backend", backend.port(), "/message", "{}\n", 200},
        {"the crash service", crash.port(), "/api/42/envelope/", envelope, 200},
        // Two empty resource lists.
        {"the trace collector", traces.port(), "/v1/traces", std::string("\x0a\x00\x0a\x00", 4), 200},
        {"the analytics service", analytics.port(), "/mp/collect?firebase_app_id=app-1&api_secret=secret-1", "{}\n", 204},
    };
    const std::vector<std::string> lengths = {"abc", "-1", "99999999999999999999999", "2\r\nContent-Length: 3"};
    for (const auto& peer : peers) {
        for (const auto& length : lengths) {
            SCOPED_TRACE(std::string(peer.name) + ", Content-Length: " + length);
            const auto refused = test::rawExchange(peer.port, request(peer.target, length, peer.body));
            EXPECT_EQ(refused ? refused->status : 0, 400) << (refused ? refused->head : "no answer");

            const auto next = test::rawExchange(peer.port, request(peer.target, std::to_string(peer.body.size()), peer.body));
            ASSERT_TRUE(next) << "the peer stopped serving";
            EXPECT_EQ(next->status, peer.status) << next->head;
        }
    }
    // Only what was read reached the tests' records.
    EXPECT_EQ(backend.requests().size(), lengths.size());
    EXPECT_EQ(crash.envelopes().size(), lengths.size());
    EXPECT_EQ(traces.requests().size(), lengths.size());
    EXPECT_EQ(analytics.hits().size(), lengths.size());
}

// The relay in front of the account service reads requests itself, passing them on or answering
// them: one it cannot read is refused there, and the next goes through.
TEST(HttpPeers, TheAccountRelayRefusesARequestWhoseLengthIsNoLength)
{
    fakebackend::FakeBackend backend;
    authemulator::AccountRelay relay(backend.port());
    const std::vector<std::string> lengths = {"abc", "-1", "99999999999999999999999", "2\r\nContent-Length: 3",
                                              "18446744073709551615"};
    for (const bool passing : {true, false}) {
        if (passing)
            relay.pass();
        else
            relay.answer("429 Too Many Requests", "application/json", "{}");
        for (const auto& length : lengths) {
            SCOPED_TRACE(std::string(passing ? "passing" : "answering") + ", Content-Length: " + length);
            const auto refused = test::rawExchange(relay.port(), request("/message", length, "{}\n"));
            EXPECT_EQ(refused ? refused->status : 0, 400) << (refused ? refused->head : "no answer");

            const auto next = test::rawExchange(relay.port(), request("/message", "3", "{}\n"));
            ASSERT_TRUE(next) << "the relay stopped serving";
            EXPECT_EQ(next->status, passing ? 200 : 429) << next->head;
        }
    }
    EXPECT_EQ(backend.requests().size(), lengths.size());
}

} // namespace
} // namespace tandrel
