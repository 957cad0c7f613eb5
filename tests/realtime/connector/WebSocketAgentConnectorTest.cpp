/*
 * Tests WebSocketAgentConnector against the fake peer, checking what it sends on the handshake and
 * how it reports frames and closes. connect builds the upgrade request from the address and token,
 * and sendMessage passes frames through unchanged. Incoming frames reach only the messageStream
 * listeners that are subscribed when the frame arrives. Every end of an open connection is
 * published on closedStream, with byService telling a peer close apart from the connector's own.
 * The failure tests pin each error type: ArgumentError for a bad address, StateError for sending
 * without a connection, AppError for a failed handshake and TimeoutError for a stalled one. A
 * final test checks that the token never shows up in errors or logs.
 */
#include "realtime/connector/WebSocketAgentConnector.h"

#include "core/errors/AppError.h"
#include "fakerealtime/FakeRealtime.h"
#include "peers/ClientSecrets.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

using fakerealtime::FakeRealtime;
using fakerealtime::Json;
using test::run;
using test::waitUntil;

// A single secret minted with a one-hour life, so it stays valid through every test. The last test
// also searches logs and errors for this exact string.
const std::string kToken = peers::mintClientSecret(std::chrono::hours(1));

// Collects what a connector publishes while it lives.
struct Listener {
    // Subscribing happens at construction, so only frames and closes published after that point
    // are seen.
    explicit Listener(AgentConnector& connector)
        : frames(connector.messageStream().listen([this](const std::string& frame) { received.push_back(frame); })),
          closes(connector.closedStream().listen([this](const ConnectorClosed& c) { closed.push_back(c); }))
    {
    }
    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        for (const auto& frame : received) {
            // The frame is parsed without throwing. A frame that is not an object with a string
            // "type" is listed as "?" instead of stopping the listing.
            const Json event = Json::parse(frame, nullptr, false);
            out.push_back(event.is_object() && event.contains("type") && event["type"].is_string()
                              ? event["type"].get<std::string>() : std::string("?"));
        }
        return out;
    }
    std::vector<std::string> received;
    std::vector<ConnectorClosed> closed;
    // Declared last, so the subscriptions are released before the vectors their callbacks write
    // to.
    Subscription frames;
    Subscription closes;
};

TEST(WebSocketAgentConnector, ConnectOpensTheEndpointWithTheModelQueryAndBothHeaders)
{
    FakeRealtime peer;
    WebSocketAgentConnector connector;
    // The model passed in does not reach the query. With "anything" passed, the handshake below
    // still carries model=gpt-realtime.
    run(connector.connect(peer.url(), "anything", kToken));

    EXPECT_TRUE(connector.isOpen());
    ASSERT_EQ(peer.handshakes().size(), 1u);
    const auto& handshake = peer.handshakes().front();
    EXPECT_EQ(handshake.path, "/v1/realtime");
    ASSERT_EQ(handshake.query.size(), 1u);
    EXPECT_EQ(handshake.query.front(), (std::pair<std::string, std::string>("model", "gpt-realtime")));
    EXPECT_EQ(handshake.header("Authorization"), std::string("Bearer ") + kToken);
    // The beta header is sent, and no subprotocol is offered.
    EXPECT_EQ(handshake.header("OpenAI-Beta"), "realtime=v1");
    EXPECT_FALSE(handshake.header("Sec-WebSocket-Protocol").has_value());
}

TEST(WebSocketAgentConnector, AModelAlreadyInTheAddressIsReplaced)
{
    FakeRealtime peer;
    WebSocketAgentConnector connector;
    // A model that is already in the address is not added a second time. The query ends up with
    // exactly one model entry.
    run(connector.connect(peer.url() + "?model=other", "other", kToken));
    ASSERT_EQ(peer.handshakes().size(), 1u);
    ASSERT_EQ(peer.handshakes().front().query.size(), 1u);
    EXPECT_EQ(peer.handshakes().front().queryValue("model"), "gpt-realtime");
}

TEST(WebSocketAgentConnector, AnAddressThatIsNoWebSocketAddressFails)
{
    WebSocketAgentConnector connector;
    // A wrong scheme, an unparseable address and an empty string each make connect throw
    // ArgumentError.
    for (const std::string url : {"https://127.0.0.1:1/v1/realtime", "not an address", ""})
        EXPECT_THROW(run(connector.connect(url, "gpt-realtime", kToken)), ArgumentError) << url;
}

TEST(WebSocketAgentConnector, SendAndReceiveRoundTripThroughThePeer)
{
    FakeRealtime peer;
    WebSocketAgentConnector connector;
    Listener listener(connector);
    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    // Waiting for the greeting first makes the count of 2 below mean the reply to the update.
    ASSERT_TRUE(waitUntil([&] { return listener.received.size() == 1; }));
    EXPECT_EQ(listener.types(), std::vector<std::string>{"session.created"});

    const std::string update = R"({"type":"session.update","session":{"instructions":"Be brief."}})";
    run(connector.sendMessage(update));
    ASSERT_TRUE(waitUntil([&] { return listener.received.size() == 2; }));
    EXPECT_EQ(listener.types().back(), "session.updated");
    EXPECT_EQ(Json::parse(listener.received.back())["session"]["instructions"], "Be brief.");
    ASSERT_EQ(peer.events().size(), 1u);
    EXPECT_EQ(peer.events().front().text, update); // the frame leaves exactly as given
}

TEST(WebSocketAgentConnector, FramesArriveInOrderAndALateListenerSeesNone)
{
    FakeRealtime peer;
    // greet=false leaves only the two pushed frames, so the order check sees nothing else.
    peer.setBehaviour({.greet = false});
    WebSocketAgentConnector connector;
    Listener early(connector);
    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    peer.sendText(R"({"type":"one"})");
    peer.sendText(R"({"type":"two"})");
    ASSERT_TRUE(waitUntil([&] { return early.received.size() == 2; }));
    EXPECT_EQ(early.types(), (std::vector<std::string>{"one", "two"}));

    Listener late(connector);
    // Flushes anything still pending. A listener added late gets no replay of frames published
    // earlier.
    test::processEvents();
    EXPECT_TRUE(late.received.empty());
}

TEST(WebSocketAgentConnector, SendingWithoutAnOpenConnectionFails)
{
    WebSocketAgentConnector fresh;
    EXPECT_THROW(run(fresh.sendMessage(R"({"type":"response.create"})")), StateError);
    // disconnect on a connector that was never connected does not throw.
    EXPECT_NO_THROW(run(fresh.disconnect())); // nothing to close

    FakeRealtime peer;
    WebSocketAgentConnector closed;
    run(closed.connect(peer.url(), "gpt-realtime", kToken));
    run(closed.disconnect());
    EXPECT_FALSE(closed.isOpen());
    EXPECT_THROW(run(closed.sendMessage(R"({"type":"response.create"})")), StateError);
    // No frame reached the peer after the disconnect.
    EXPECT_TRUE(peer.events().empty());
}

TEST(WebSocketAgentConnector, OurOwnDisconnectIsPublishedAsOurs)
{
    FakeRealtime peer;
    WebSocketAgentConnector connector;
    Listener listener(connector);
    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    run(connector.disconnect());
    ASSERT_TRUE(waitUntil([&] { return listener.closed.size() == 1; }));
    // A close started by our own disconnect is published with byService false.
    EXPECT_FALSE(listener.closed.front().byService);
    EXPECT_TRUE(waitUntil([&] { return peer.openConnections() == 0; }));
    EXPECT_NO_THROW(run(connector.disconnect())); // a second close is harmless
}

TEST(WebSocketAgentConnector, AConnectionDroppedByTheServiceIsPublished)
{
    struct Case {
        const char* name;
        bool abrupt;
    };
    // Both a graceful close and an abrupt cut must be published as the service's doing.
    for (const Case& c : {Case{"with a closing handshake", false}, Case{"cut off", true}}) {
        SCOPED_TRACE(c.name);
        FakeRealtime peer;
        WebSocketAgentConnector connector;
        Listener listener(connector);
        run(connector.connect(peer.url(), "gpt-realtime", kToken));
        // Waiting until the peer has registered the connection ensures the drop below actually
        // hits it.
        ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }));
        peer.dropConnections(c.abrupt);
        ASSERT_TRUE(waitUntil([&] { return listener.closed.size() == 1; }));
        EXPECT_TRUE(listener.closed.front().byService);
        // Only the graceful case carries a close frame, so only that case checks the code (1001,
        // going away) and the reason.
        if (!c.abrupt) {
            EXPECT_EQ(listener.closed.front().code, 1001);
            EXPECT_EQ(listener.closed.front().reason, "going away");
        }
        EXPECT_FALSE(connector.isOpen());
        EXPECT_THROW(run(connector.sendMessage(R"({"type":"response.create"})")), StateError);
    }
}

TEST(WebSocketAgentConnector, AFailedHandshakeFailsTheConnect)
{
    struct Case {
        const char* name;
        bool refuse;   // the peer rejects the handshake
        bool stopped;  // nobody listens on the port any more
    };
    for (const Case& c : {Case{"handshake refused", true, false}, Case{"connection refused", false, true}}) {
        SCOPED_TRACE(c.name);
        // The peer sits in a unique_ptr so the "connection refused" case can destroy it while
        // keeping its address. The connect then targets a port with no listener.
        auto peer = std::make_unique<FakeRealtime>();
        peer->setBehaviour({.refuseHandshake = c.refuse});
        const std::string url = peer->url();
        if (c.stopped)
            peer.reset();
        WebSocketAgentConnector connector;
        Listener listener(connector);
        // Either failure only has to throw some AppError. Afterwards the connector stays closed,
        // and sending throws StateError.
        EXPECT_THROW(run(connector.connect(url, "gpt-realtime", kToken)), AppError);
        EXPECT_FALSE(connector.isOpen());
        EXPECT_THROW(run(connector.sendMessage("{}")), StateError);
        test::processEvents();
        EXPECT_TRUE(listener.closed.empty()); // nothing was open, so nothing closed
    }
}

TEST(WebSocketAgentConnector, AHandshakeThatNeverEndsTimesOut)
{
    // Accepts the TCP connection and never answers the upgrade request.
    QTcpServer silent;
    // Port 0 asks the system for a free port, which is read back through serverPort().
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // The 200 ms connect timeout keeps the wait short. The stalled handshake then ends in
    // TimeoutError.
    WebSocketAgentConnector connector(WebSocketConnectorSettings{.connectTimeout = 200ms});
    const std::string url = "ws://127.0.0.1:" + std::to_string(silent.serverPort()) + "/v1/realtime";
    EXPECT_THROW(run(connector.connect(url, "gpt-realtime", kToken)), TimeoutError);
    EXPECT_FALSE(connector.isOpen());
}

TEST(WebSocketAgentConnector, BadFramesAreDroppedOrPassedOnAndLaterFramesStillArrive)
{
    // The transport only drops what cannot be text or is too large; reading JSON is the agent's.
    constexpr std::size_t cap = 64 * 1024;
    FakeRealtime peer;
    peer.setBehaviour({.greet = false});
    WebSocketAgentConnector connector(WebSocketConnectorSettings{.maxFrameBytes = cap});
    Listener listener(connector);
    run(connector.connect(peer.url(), "gpt-realtime", kToken));

    std::vector<fakerealtime::MalformedFrame> frames = fakerealtime::malformedFrames();
    // The payload is the wrapper plus 65536 'a' characters, so it exceeds the 65536-byte cap even
    // before the wrapper's bytes are counted.
    frames.push_back({"just above the cap", QByteArray(R"({"type":"x","pad":")") + QByteArray(cap, 'a') + "\"}", false});
    // The payload holds 32769 copies of é, each two bytes in UTF-8, which is 65538 bytes. That is
    // over the cap in bytes while well under it in characters, which shows the cap counts bytes.
    frames.push_back({"above the cap in bytes, not in characters",
                      QByteArray(R"({"type":"x","pad":")") + QString(cap / 2 + 1, QChar(0x00e9)).toUtf8() + "\"}", false});
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.name);
        listener.received.clear();
        peer.sendMalformed(frame);
        // The "after" frame proves the stream still works after each bad frame. It also marks
        // where that frame's delivery ends.
        peer.sendText(R"({"type":"after"})");
        ASSERT_TRUE(waitUntil([&] { return !listener.received.empty() && listener.received.back() == R"({"type":"after"})"; }));
        // The expected drop rule: a frame is dropped if it is binary or if its payload is larger
        // than cap. Anything else, valid JSON or not, arrives exactly as sent.
        const bool dropped = frame.binary || static_cast<std::size_t>(frame.payload.size()) > cap;
        if (dropped) {
            EXPECT_EQ(listener.received.size(), 1u);
        } else {
            ASSERT_EQ(listener.received.size(), 2u);
            EXPECT_EQ(listener.received.front(), frame.payload.toStdString());
        }
    }
    // None of the bad frames closed the connection.
    EXPECT_TRUE(connector.isOpen());
}

TEST(WebSocketAgentConnector, ConnectingAgainReplacesTheOldConnection)
{
    FakeRealtime peer;
    WebSocketAgentConnector connector;
    Listener listener(connector);
    run(connector.connect(peer.url(), "gpt-realtime", kToken));
    // The second connect closes the first connection itself. That close is therefore published
    // with byService false.
    run(connector.connect(peer.url(), "gpt-realtime", kToken));

    ASSERT_TRUE(waitUntil([&] { return listener.closed.size() == 1; }));
    EXPECT_FALSE(listener.closed.front().byService);
    EXPECT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }));
    EXPECT_EQ(peer.handshakes().size(), 2u);

    run(connector.sendMessage(R"({"type":"session.update","session":{}})"));
    ASSERT_TRUE(waitUntil([&] { return peer.events().size() == 1; }));
    // The message goes out on the peer's second connection, not the one that was replaced.
    EXPECT_EQ(peer.events().front().connection, 2);
}

TEST(WebSocketAgentConnector, TheTokenNeverReachesALogLineOrAnError)
{
    test::LogCapture log;
    std::vector<std::string> errors;
    {
        FakeRealtime peer;
        WebSocketAgentConnector connector;
        Listener listener(connector);
        run(connector.connect(peer.url(), "gpt-realtime", kToken));
        peer.dropConnections(true);
        ASSERT_TRUE(waitUntil([&] { return listener.closed.size() == 1; }));
        try {
            // Sending after the peer cut the connection gives the first error. The refused
            // reconnect below gives the second.
            run(connector.sendMessage("{}"));
        } catch (const std::exception& error) {
            errors.emplace_back(error.what());
        }
        peer.setBehaviour({.refuseHandshake = true});
        try {
            run(connector.connect(peer.url(), "gpt-realtime", kToken));
        } catch (const std::exception& error) {
            errors.emplace_back(error.what());
        }
    }
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors)
        EXPECT_EQ(error.find(kToken), std::string::npos) << error;
    // The connect line itself is logged, so the capture is working, yet the token is absent from
    // it.
    EXPECT_TRUE(log.contains("WebSocket: Connected to ws://127.0.0.1:"));
    EXPECT_FALSE(log.contains(kToken));
}

} // namespace
} // namespace tandrel::realtime
