// What every AgentConnector promises, checked on the WebSocket transport and on the in-memory
// fake that higher-level tests use, so the fake cannot drift from the real thing.
#include "realtime/connector/FakeAgentConnector.h"
#include "realtime/connector/WebSocketAgentConnector.h"

#include "fakerealtime/FakeRealtime.h"
#include "peers/ClientSecrets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tandrel::realtime {
namespace {

using tandrel::test::processEvents;
using tandrel::test::run;
using tandrel::test::waitUntil;

// One transport under test, with a way to play the service's side.
struct Transport {
    // Null for the in-memory transport; only the WebSocket case needs a live peer to connect to.
    std::unique_ptr<fakerealtime::FakeRealtime> peer;
    std::unique_ptr<AgentConnector> connector;
    std::function<void(const std::string&)> serviceSends;
    std::function<void()> serviceCloses;
    // The default used by the in-memory case, where the fake only records it; webSocket() replaces
    // it with the peer's own url.
    std::string url = "ws://127.0.0.1:9/v1/realtime";
};

Transport webSocket()
{
    Transport t;
    t.peer = std::make_unique<fakerealtime::FakeRealtime>();
    t.peer->setBehaviour({.greet = false});
    t.url = t.peer->url();
    t.connector = std::make_unique<WebSocketAgentConnector>();
    // The lambdas hold a raw pointer; the peer is owned by the returned Transport, so it lives as
    // long as they do.
    auto* peer = t.peer.get();
    t.serviceSends = [peer](const std::string& text) { peer->sendText(QByteArray::fromStdString(text)); };
    t.serviceCloses = [peer] { peer->dropConnections(true); };
    return t;
}

Transport inMemory()
{
    Transport t;
    auto fake = std::make_unique<test::FakeAgentConnector>();
    auto* raw = fake.get();
    t.connector = std::move(fake);
    t.serviceSends = [raw](const std::string& text) { raw->deliver(text); };
    t.serviceCloses = [raw] { raw->closeByService(); };
    return t;
}

// Names the transport a case makes, as the cases are named.
void PrintTo(const std::function<Transport()>& make, std::ostream* out)
{
    // target returns a pointer only when the std::function holds a plain function pointer of this
    // exact type; anything else prints "another".
    const auto* function = make.target<Transport (*)()>();
    *out << (function && *function == webSocket ? "WebSocket" : function && *function == inMemory ? "InMemory" : "another");
}

class ConnectorContractTest : public ::testing::TestWithParam<std::function<Transport()>> {};

TEST_P(ConnectorContractTest, KeepsTheContract)
{
    Transport t = GetParam()();
    AgentConnector& connector = *t.connector;
    std::vector<std::string> frames;
    std::vector<ConnectorClosed> closed;
    auto frameSub = connector.messageStream().listen([&](const std::string& f) { frames.push_back(f); });
    auto closeSub = connector.closedStream().listen([&](const ConnectorClosed& c) { closed.push_back(c); });

    EXPECT_FALSE(connector.isOpen());
    // Before any connect, a send throws StateError and a disconnect succeeds without emitting a
    // close, which the close count of 1 below confirms.
    EXPECT_THROW(run(connector.sendMessage("{}")), StateError);
    EXPECT_NO_THROW(run(connector.disconnect()));

    run(connector.connect(t.url, "gpt-realtime", peers::mintClientSecret()));
    EXPECT_TRUE(connector.isOpen());
    EXPECT_NO_THROW(run(connector.sendMessage(R"({"type":"response.create"})")));
    t.serviceSends(R"({"type":"a"})");
    t.serviceSends(R"({"type":"b"})");
    // Frames arrive asynchronously, so the test waits for both and then checks that their order
    // was kept.
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 2; }));
    EXPECT_EQ(frames, (std::vector<std::string>{R"({"type":"a"})", R"({"type":"b"})"}));

    t.serviceCloses();
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 1; }));
    EXPECT_TRUE(closed.front().byService);
    EXPECT_FALSE(connector.isOpen());
    EXPECT_THROW(run(connector.sendMessage("{}")), StateError);

    run(connector.connect(t.url, "gpt-realtime", peers::mintClientSecret())); // a closed connector connects again
    // A disconnect by the client raises the second close event, and this one is marked as not
    // coming from the service.
    run(connector.disconnect());
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 2; }));
    EXPECT_FALSE(closed.back().byService);
    // Pending events are drained, and the count must stay at 2, which shows that no late or
    // duplicate close event follows.
    processEvents();
    EXPECT_EQ(closed.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Transports, ConnectorContractTest, ::testing::Values(webSocket, inMemory),
                         [](const auto& info) { return info.index == 0 ? "WebSocket" : "InMemory"; });

} // namespace
} // namespace tandrel::realtime
