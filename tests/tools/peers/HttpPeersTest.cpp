// The peers read their requests as a server must: a Content-Length that gives no one length in
// range is refused 400, a body past the peer's bound 413, on a plain request and on an upgrade
// alike; the connection then ends without a word more, and the peer goes on serving. Requests on
// one connection are answered in turn, and one that asks to end the connection has it ended.
// HEAD gets a head without a body, and a client that closes its writing side still gets its
// answers.
#include "RawHttp.h"

#include "analyticspeer/AnalyticsPeer.h"
#include "authemulator/AccountRelay.h"
#include "crashpeer/CrashPeer.h"
#include "fakebackend/FakeBackend.h"
#include "fakerealtime/FakeRealtime.h"
#include "otlpreceiver/OtlpReceiver.h"
#include "peers/PeerHttpServer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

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
        std::string fetched; // a target GET is answered on, a route of its own where there is one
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
            {"the backend", backend.port(), "/message", "/session?provider=openai", peers::bodyBound::backend,
             request("/message", "3", "{}\n"), 200, [this] { return backend.requests().size(); }},
            {"the crash service", crash.port(), "/api/42/envelope/", "/api/42/envelope/",
             peers::bodyBound::crashReports, request("/api/42/envelope/", std::to_string(envelope.size()), envelope),
             200, [this] { return crash.envelopes().size(); }},
            {"the trace collector", traces.port(), "/v1/traces", "/v1/traces", peers::bodyBound::traces,
             request("/v1/traces", "4", spans), 200, [this] { return traces.requests().size(); }},
            {"the analytics service", analytics.port(), analyticsTarget, analyticsTarget, peers::bodyBound::analytics,
             request(analyticsTarget, "3", "{}\n"), 204, [this] { return analytics.hits().size(); }},
            // Its handshake is taken, then the missing key is told on the open connection.
            {"the realtime service", realtime.port(), "/v1/realtime", "/v1/realtime", peers::bodyBound::realtime,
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

// Each peer with a request it answers on a connection it keeps (the realtime service refuses
// every plain request, and ends its connection), and the account relay, passing or answering
// (one request a connection).
struct PlainPeer {
    std::string name;
    std::uint16_t port;
    std::string request;
    int status;
    std::function<std::size_t()> recorded;
    std::size_t records = 1; // how many of the records one such request makes
    std::string fetched;     // a target GET is answered on
    bool keeps = true;       // the connection stays open after an answer
};

std::vector<PlainPeer> plainPeers(Peers& peers, authemulator::AccountRelay& passing,
                                  authemulator::AccountRelay& answering)
{
    std::vector<PlainPeer> all;
    for (const auto& peer : peers.all()) {
        if (peer.status == 101)
            all.push_back({peer.name, peer.port, request(peer.target, "3", "{}\n"), 400, peer.recorded, 0,
                           peer.fetched, false});
        else
            all.push_back({peer.name, peer.port, peer.served, peer.status, peer.recorded, 1, peer.fetched});
    }
    const auto& backend = peers.backend;
    all.push_back({"the account relay, passing", passing.port(), request("/message", "3", "{}\n"), 200,
                   [&backend] { return backend.requests().size(); }, 1, "/session?provider=openai", false});
    all.push_back({"the account relay, answering", answering.port(), request("/message", "3", "{}\n"), 429,
                   [&answering] { return static_cast<std::size_t>(answering.heldOrAnswered()); }, 1, "/message",
                   false});
    return all;
}

// The peers and two account relays in front of the backend: one passing, one answering itself.
struct PeersAndRelays {
    Peers peers;
    authemulator::AccountRelay passing{peers.backend.port()};
    authemulator::AccountRelay answering{peers.backend.port()};

    PeersAndRelays() { answering.answer("429 Too Many Requests", "application/json", "{}"); }
    std::vector<PlainPeer> plain() { return plainPeers(peers, passing, answering); }
};

// A request that asks for the connection to end is answered, the answer says so, and the
// connection then ends: a request sent behind it is never read.
TEST(HttpPeers, ARequestThatAsksToCloseTheConnectionIsAnsweredAndThenTheConnectionEnds)
{
    PeersAndRelays running;
    for (const auto& peer : running.plain()) {
        for (const auto& c : test::closingCases()) {
            SCOPED_TRACE(peer.name + ", " + c.name);
            const std::size_t before = peer.recorded();
            const auto received =
                test::rawUntilClosed(peer.port, test::asSentBy(peer.request, c.version, c.connection) + peer.request);
            ASSERT_TRUE(received) << "the connection stayed open";
            const auto answers = test::wholeAnswers(QByteArray::fromStdString(*received), true);
            ASSERT_EQ(answers.size(), 1u) << *received;
            EXPECT_EQ(answers[0].status, peer.status) << answers[0].head;
            EXPECT_NE(answers[0].head.find("\r\nConnection: close"), std::string::npos) << answers[0].head;
            EXPECT_EQ(peer.recorded() - before, peer.records);
        }
    }
}

// Requests sent one behind another on a kept connection are all answered, in their order, and
// the connection stays open for more.
TEST(HttpPeers, RequestsSentOneBehindAnotherAreEachAnsweredInTurn)
{
    Peers peers;
    for (const auto& peer : peers.all()) {
        if (peer.status == 101)
            continue;
        SCOPED_TRACE(peer.name);
        const std::size_t before = peer.recorded();
        QTcpSocket socket;
        ASSERT_TRUE(test::connectAndSend(socket, peer.port, peer.served + peer.served + peer.served));
        const auto answers = test::wholeAnswers(test::readAnswers(socket, 3), false);
        ASSERT_EQ(answers.size(), 3u);
        for (const auto& answer : answers)
            EXPECT_EQ(answer.status, peer.status) << answer.head;
        EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
        EXPECT_EQ(peer.recorded() - before, 3u);
    }
}

// A head whose lines end in a bare LF is read as one in CRLF, on every peer, and never left
// unanswered.
TEST(HttpPeers, AHeadWithBareLineFeedsIsRead)
{
    PeersAndRelays running;
    for (const auto& peer : running.plain()) {
        SCOPED_TRACE(peer.name);
        const auto answer = test::rawExchange(peer.port, test::withBareLineFeeds(peer.request));
        ASSERT_TRUE(answer) << "no answer";
        EXPECT_EQ(answer->status, peer.status) << answer->head;
    }
    // A WebSocket handshake is read again by the WebSocket server, which takes CRLF alone: it is
    // refused rather than left unanswered.
    const auto handshake =
        test::rawExchange(running.peers.realtime.port(), test::withBareLineFeeds(upgrade("/v1/realtime")));
    ASSERT_TRUE(handshake) << "no answer";
    EXPECT_EQ(handshake->status, 400) << handshake->head;
    EXPECT_TRUE(running.peers.realtime.handshakes().empty());
}

// The relay passes one request a connection: a kept-alive client's next request, sent after the
// answer or behind the first, is never read, and the connection ends after the first answer.
TEST(HttpPeers, TheAccountRelayEndsAKeptConnectionAfterItsFirstAnswer)
{
    fakebackend::FakeBackend backend;
    authemulator::AccountRelay relay(backend.port());
    const std::string message = request("/message", "3", "{}\n");
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "sent behind the first" : "sent after the answer");
        const std::size_t before = backend.requests().size();
        QTcpSocket socket;
        ASSERT_TRUE(test::connectAndSend(socket, relay.port(), behind ? message + message : message));
        QByteArray received = test::readAnswers(socket, 1);
        if (!behind && socket.state() == QAbstractSocket::ConnectedState)
            socket.write(QByteArray::fromStdString(message));
        received += test::readAnswers(socket, 1);
        EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState) << "the connection stayed open";
        const auto answers = test::wholeAnswers(received, true);
        ASSERT_EQ(answers.size(), 1u) << received.toStdString();
        EXPECT_EQ(answers[0].status, 200) << answers[0].head;
        EXPECT_EQ(backend.requests().size() - before, 1u);
    }
}

// HEAD gets the head GET gets and no body, from every peer: on a connection kept after it, the
// answer behind it is whole.
TEST(HttpPeers, AHeadRequestGetsTheHeadAGetGetsAndNoBody)
{
    PeersAndRelays running;
    for (const auto& peer : running.plain()) {
        SCOPED_TRACE(peer.name);
        const std::string get = "GET " + peer.fetched + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const auto alone = test::rawExchange(peer.port, get);
        ASSERT_TRUE(alone) << "no answer to GET";
        QTcpSocket socket;
        ASSERT_TRUE(test::connectAndSend(socket, peer.port, "HEAD" + get.substr(3) + get));
        // Both answers, or what came until the connection ended after the first.
        const QByteArray received = test::readAnswers(socket, 2, 1);
        const bool closed = socket.state() == QAbstractSocket::UnconnectedState;
        QByteArray rest;
        const auto answers = test::wholeAnswers(received, closed, 1, &rest);
        ASSERT_EQ(answers.size(), peer.keeps ? 2u : 1u) << received.toStdString();
        EXPECT_EQ(answers[0].head, alone->head);
        EXPECT_EQ(answers[0].body, "");
        if (peer.keeps) {
            EXPECT_EQ(answers[1].head, alone->head);
            EXPECT_EQ(answers[1].body, alone->body);
        }
        EXPECT_TRUE(rest.isEmpty()) << "past the answers: " << rest.toStdString();
        EXPECT_EQ(closed, !peer.keeps);
    }
}

// A client that closes its writing side after its requests, as `nc -N` does, still gets their
// answers, quick or late, and then the connection ends.
TEST(HttpPeers, AClientThatClosesItsWritingSideGetsItsAnswersAndThenTheEnd)
{
    PeersAndRelays running;
    // The backend's latency makes its answers late, and the passing relay's with them.
    for (const auto latency : {0ms, 300ms}) {
        running.peers.backend.setLatency(latency);
        for (const auto& peer : running.plain()) {
            SCOPED_TRACE(peer.name + (latency.count() > 0 ? ", late" : ", quick"));
            const std::size_t before = peer.recorded();
            const auto received = test::rawUntilClosed(peer.port, peer.request + peer.request, true);
            ASSERT_TRUE(received) << "the connection stayed open";
            const auto answers = test::wholeAnswers(QByteArray::fromStdString(*received), true);
            const std::size_t answered = peer.keeps ? 2 : 1;
            ASSERT_EQ(answers.size(), answered) << *received;
            for (const auto& answer : answers)
                EXPECT_EQ(answer.status, peer.status) << answer.head;
            EXPECT_EQ(peer.recorded() - before, answered * peer.records);
        }
    }
}

// The relay passes an answer in the chunked coding as it came to a client of HTTP/1.1, and
// decoded, with its length, to a client of HTTP/1.0, which cannot read the coding.
TEST(HttpPeers, TheAccountRelayGivesEveryClientABodyItCanRead)
{
    // A chunk with an extension, another, the last, and a trailer field.
    const QByteArray chunked = "7;note=first\r\n{\"a\":1,\r\n9\r\n\"b\":true}\r\n0\r\nX-Checked: yes\r\n\r\n";
    const std::string body = R"({"a":1,"b":true})";
    // Written a few bytes at a time, so that the relay reads sizes and chunks cut anywhere.
    std::function<void(peers::PeerResponder, QByteArray)> writeInPieces = [&](peers::PeerResponder responder,
                                                                              QByteArray rest) {
        if (!responder.socket())
            return;
        if (rest.isEmpty()) {
            responder.complete();
            return;
        }
        responder.write(rest.left(5));
        QTimer::singleShot(2ms, responder.socket(),
                           [&writeInPieces, responder, rest] { writeInPieces(responder, rest.mid(5)); });
    };
    peers::PeerHttpServer upstream("a chunked upstream", 0, peers::bodyBound::accounts,
                                   [&](const peers::PeerRequest&, const peers::PeerResponder& responder) {
                                       responder.writeHead("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                           "Transfer-Encoding: chunked\r\n");
                                       writeInPieces(responder, chunked);
                                   });
    authemulator::AccountRelay relay(upstream.port());
    std::vector<test::ClosingCase> clients = {{"HTTP/1.1, kept alive", "HTTP/1.1", ""}};
    clients.insert(clients.end(), test::closingCases().begin(), test::closingCases().end());
    for (const auto& c : clients) {
        SCOPED_TRACE(c.name);
        const auto received = test::rawUntilClosed(
            relay.port(), test::asSentBy("GET /accounts HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", c.version, c.connection));
        ASSERT_TRUE(received) << "the connection stayed open";
        const auto answer = test::wholeAnswer(QByteArray::fromStdString(*received), true);
        ASSERT_TRUE(answer) << *received;
        EXPECT_EQ(answer->first.status, 200) << answer->first.head;
        EXPECT_EQ(answer->second, static_cast<qsizetype>(received->size())) << "past the answer: " << *received;
        const bool chunkedHead = QByteArray::fromStdString(answer->first.head).toLower().contains("transfer-encoding");
        if (c.version == "HTTP/1.1") {
            EXPECT_TRUE(chunkedHead) << answer->first.head;
            EXPECT_EQ(answer->first.body, chunked.toStdString());
        } else {
            EXPECT_FALSE(chunkedHead) << answer->first.head;
            EXPECT_EQ(answer->first.body, body);
        }
    }
}

} // namespace
} // namespace tandrel
