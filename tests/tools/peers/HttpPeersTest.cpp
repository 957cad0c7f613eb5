// The peers read their requests as a server must: a Content-Length that gives no one length in
// range is refused 400, a body past the peer's bound 413, on a plain request and on an upgrade
// alike; the connection then ends without a word more, and the peer goes on serving.
#include "RawHttp.h"

#include "analyticspeer/AnalyticsPeer.h"
#include "authemulator/AccountRelay.h"
#include "crashpeer/CrashPeer.h"
#include "fakebackend/FakeBackend.h"
#include "fakerealtime/FakeRealtime.h"
#include "otlpreceiver/OtlpReceiver.h"
#include "peers/PeerHttpServer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

std::string request(const std::string& target, const std::string& length, const std::string& body)
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length + "\r\n\r\n" + body;
}

// A WebSocket opening handshake, with a Content-Length when one is given.
std::string upgrade(const std::string& target, const std::string& length = {}, const std::string& body = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
           + (length.empty() ? std::string() : "Content-Length: " + length + "\r\n") + "\r\n" + body;
}

// Every peer that listens for requests of its own, with a request it serves.
struct Peers {
    fakebackend::FakeBackend backend;
    crashpeer::CrashPeer crash;
    otlpreceiver::OtlpReceiver traces;
    analyticspeer::AnalyticsPeer analytics{"app-1", "secret-1"};
    fakerealtime::FakeRealtime realtime;

    struct Peer {
        const char* name;
        std::uint16_t port;
        std::string target;
        std::size_t bound;
        // A request the peer serves, with the status it answers; its body is 3 bytes at least, so
        // a reader that waited for a body of either of two lengths would wait for it.
        std::string served;
        int status;
        std::function<std::size_t()> recorded; // what reached the test's records
    };

    std::vector<Peer> all()
    {
        const std::string envelope = "{\"event_id\":\"e1\"}\n{\"type\":\"event\"}\n{}\n";
        const std::string analyticsTarget = "/mp/collect?firebase_app_id=app-1&api_secret=secret-1";
        // Two empty resource lists.
        const std::string spans("\x0a\x00\x0a\x00", 4);
        return {
            {"the backend", backend.port(), "/message", peers::bodyBound::backend, request("/message", "3", "{}\n"),
             200, [this] { return backend.requests().size(); }},
            {"the crash service", crash.port(), "/api/42/envelope/", peers::bodyBound::crashReports,
             request("/api/42/envelope/", std::to_string(envelope.size()), envelope), 200,
             [this] { return crash.envelopes().size(); }},
            {"the trace collector", traces.port(), "/v1/traces", peers::bodyBound::traces,
             request("/v1/traces", "4", spans), 200, [this] { return traces.requests().size(); }},
            {"the analytics service", analytics.port(), analyticsTarget, peers::bodyBound::analytics,
             request(analyticsTarget, "3", "{}\n"), 204, [this] { return analytics.hits().size(); }},
            // Its handshake is taken, then the missing key is told on the open connection.
            {"the realtime service", realtime.port(), "/v1/realtime", peers::bodyBound::realtime,
             upgrade("/v1/realtime"), 101, [this] { return realtime.handshakes().size(); }},
        };
    }
};

struct LengthCase {
    const char* name;
    std::string length; // none: past the peer's bound
    int status;
};

const std::vector<LengthCase>& lengthCases()
{
    static const std::vector<LengthCase> cases = {
        {"no number", "abc", 400},
        {"negative", "-1", 400},
        {"past every number", "99999999999999999999999", 400},
        {"given twice, differing", "2\r\nContent-Length: 3", 400},
        {"2^63", "9223372036854775808", 400},
        {"2^64 - 1", "18446744073709551615", 400},
        {"past the peer's bound", "", 413},
    };
    return cases;
}

TEST(HttpPeers, ALengthTheyCannotReadOrPastTheirBoundIsRefusedOnEveryMethodAndTheNextIsServed)
{
    Peers peers;
    for (const auto& peer : peers.all()) {
        const std::size_t before = peer.recorded();
        int served = 0;
        for (const auto& c : lengthCases()) {
            const std::string length = c.length.empty() ? std::to_string(peer.bound + 1) : c.length;
            for (const bool upgrading : {false, true}) {
                SCOPED_TRACE(std::string(peer.name) + (upgrading ? ", an upgrade" : ", a plain request")
                             + ", a length " + c.name);
                const std::string refusedRequest = upgrading ? upgrade(peer.target, length, "{}\n")
                                                             : request(peer.target, length, "{}\n");
                const auto refused = test::rawExchange(peer.port, refusedRequest);
                EXPECT_EQ(refused ? refused->status : 0, c.status) << (refused ? refused->head : "no answer");

                const auto next = test::rawExchange(peer.port, peer.served);
                ASSERT_TRUE(next) << "the peer stopped serving";
                EXPECT_EQ(next->status, peer.status) << next->head;
                ++served;
            }
        }
        // Only what was read reached the tests' records.
        EXPECT_EQ(peer.recorded() - before, static_cast<std::size_t>(served)) << peer.name;
    }
}

// A refused request ends its connection: what follows it, even a whole request the client sent
// in the same breath, is never read as one.
TEST(HttpPeers, WhatFollowsARefusedRequestOnItsConnectionIsNeverAnswered)
{
    Peers peers;
    for (const auto& peer : peers.all()) {
        for (const auto& c : lengthCases()) {
            SCOPED_TRACE(std::string(peer.name) + ", a length " + c.name);
            const std::string length = c.length.empty() ? std::to_string(peer.bound + 1) : c.length;
            const std::size_t before = peer.recorded();
            const auto received = test::rawUntilClosed(peer.port, request(peer.target, length, peer.served));
            ASSERT_TRUE(received) << "the connection stayed open";
            EXPECT_EQ(received->rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << *received;
            EXPECT_EQ(received->find("HTTP/1.1 ", 1), std::string::npos) << *received;
            EXPECT_EQ(peer.recorded(), before);
        }
    }
}

// A collector refuses a body it cannot decode as an export request, whatever it was told to
// answer, and takes the next.
TEST(HttpPeers, TheTraceCollectorRefusesABodyItCannotDecode)
{
    otlpreceiver::OtlpReceiver traces;
    const std::vector<std::string> bodies = {"not a protobuf", R"({"resourceSpans":[]})",
                                             std::string("\x0a\x05\x0a", 3)};
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        const auto refused = test::rawExchange(traces.port(), request("/v1/traces", std::to_string(body.size()), body));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << refused->head;
        const auto next = test::rawExchange(traces.port(), request("/v1/traces", "4", std::string("\x0a\x00\x0a\x00", 4)));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->status, 200) << next->head;
    }
    ASSERT_EQ(traces.requests().size(), 2 * bodies.size());
    EXPECT_FALSE(traces.requests().front().decoded);
}

// The relay in front of the account service reads requests itself, passing them on or answering
// them: one it cannot read is refused there, and the next goes through.
TEST(HttpPeers, TheAccountRelayRefusesARequestWhoseLengthIsNoLength)
{
    fakebackend::FakeBackend backend;
    authemulator::AccountRelay relay(backend.port());
    const auto& lengths = lengthCases();
    for (const bool passing : {true, false}) {
        if (passing)
            relay.pass();
        else
            relay.answer("429 Too Many Requests", "application/json", "{}");
        for (const auto& c : lengths) {
            SCOPED_TRACE(std::string(passing ? "passing" : "answering") + ", a length " + c.name);
            const std::string length = c.length.empty() ? std::to_string(peers::bodyBound::accounts + 1) : c.length;
            const auto refused = test::rawExchange(relay.port(), request("/message", length, "{}\n"));
            EXPECT_EQ(refused ? refused->status : 0, c.status) << (refused ? refused->head : "no answer");

            const auto next = test::rawExchange(relay.port(), request("/message", "3", "{}\n"));
            ASSERT_TRUE(next) << "the relay stopped serving";
            EXPECT_EQ(next->status, passing ? 200 : 429) << next->head;
        }
    }
    EXPECT_EQ(backend.requests().size(), lengths.size());
}

} // namespace
} // namespace tandrel
