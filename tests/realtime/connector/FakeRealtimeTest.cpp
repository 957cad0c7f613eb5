// The fake realtime peer's script, driven through the real transport: the later agent tests rely
// on these shapes and on the order of what it records.
#include "realtime/connector/WebSocketAgentConnector.h"

#include "fakerealtime/FakeRealtime.h"
#include "peers/ClientSecrets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QNetworkRequest>
#include <QWebSocket>

#include <optional>
#include <string>
#include <vector>

namespace tandrel::realtime {
namespace {

using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::Json;
using fakerealtime::ScriptedResponse;
using test::run;
using test::waitUntil;

// Holds one open connector to the peer and everything it publishes. Each server frame is parsed
// into received, and each close is appended to closed. next() reads received in order, starting at
// seen.
struct Conversation {
    // The subscriptions are set up in the initializer list, before connect runs in the body. This
    // is what lets the greeting that arrives on connect be caught. connector can be used here
    // because it is declared before frames and closes.
    explicit Conversation(FakeRealtime& peer)
        : frames(connector.messageStream().listen([this](const std::string& f) { received.push_back(Json::parse(f)); })),
          closes(connector.closedStream().listen([this](const ConnectorClosed& c) { closed.push_back(c); }))
    {
        // The peer accepts a secret from peers::mintClientSecret(), as the last test shows. This
        // connects without a token of its own.
        run(connector.connect(peer.url(), "gpt-realtime", peers::mintClientSecret()));
    }
    void send(const Json& event) { run(connector.sendMessage(event.dump())); }
    // Waits for the next server event of this type and returns it.
    Json next(const std::string& type)
    {
        // This is only a starting value. The predicate overwrites it as soon as a frame of the
        // wanted type turns up.
        std::size_t found = received.size();
        const bool came = waitUntil([&] {
            // The search starts at seen, so an event already returned is never matched twice.
            // Frames of other types that lie before the match are skipped for good. For example,
            // with received = [session.created, session.updated] and seen 0,
            // next("session.updated") returns index 1 and sets seen to 2. A later
            // next("session.created") then waits and throws.
            for (std::size_t i = seen; i < received.size(); ++i)
                if (received[i]["type"] == type) {
                    found = i;
                    return true;
                }
            return false;
        });
        // If waitUntil gives up, the test fails with the missing type in the message instead of
        // indexing past the end.
        if (!came)
            throw std::runtime_error("no " + type);
        seen = found + 1;
        return received[found];
    }

    WebSocketAgentConnector connector;
    std::vector<Json> received;
    std::vector<ConnectorClosed> closed;
    // Index of the first frame that next() has not yet passed over.
    std::size_t seen = 0;
    // The subscriptions are declared after connector and the vectors. They are therefore destroyed
    // first, so no callback can run into a vector that is already gone.
    Subscription frames;
    Subscription closes;
};

TEST(FakeRealtime, PlaysAToolCallTurnAndRecordsEveryClientEventInOrder)
{
    FakeRealtime peer;
    // Each ScriptedResponse answers one response.create, in order. The first one answers with two
    // function calls and the second one answers with text.
    peer.scriptResponses({
        ScriptedResponse{.calls = {{"call_1", "set_tempo", R"({"bpm":120})"}, {"call_2", "play", "{}"}}},
        ScriptedResponse{.text = "Tempo set and playing."},
    });
    Conversation talk(peer);

    // The peer greets on connect unless it is told not to, as in the silent-peer test.
    const Json created = talk.next("session.created");
    EXPECT_EQ(created["session"]["id"], "sess_fake_1");
    EXPECT_TRUE(created.contains("event_id"));

    talk.send({{"type", "session.update"}, {"session", {{"instructions", "Be brief."}}}});
    EXPECT_EQ(talk.next("session.updated")["session"]["instructions"], "Be brief.");

    talk.send({{"type", "conversation.item.create"},
               {"item", {{"type", "message"}, {"role", "user"},
                         {"content", Json::array({{{"type", "input_text"}, {"text", "Set 120 and play"}}})}}}});
    const Json item = talk.next("conversation.item.created")["item"];
    EXPECT_EQ(item["role"], "user");
    EXPECT_TRUE(item["id"].is_string());

    talk.send({{"type", "response.create"}});
    talk.next("response.created");
    // A scripted call becomes a function_call output item that keeps its call_id, name and raw
    // argument string. Usage that is left unset comes back as ScriptedResponse::defaultUsage().
    const Json first = talk.next("response.done")["response"];
    ASSERT_EQ(first["output"].size(), 2u);
    EXPECT_EQ(first["output"][0]["type"], "function_call");
    EXPECT_EQ(first["output"][0]["call_id"], "call_1");
    EXPECT_EQ(first["output"][0]["name"], "set_tempo");
    EXPECT_EQ(first["output"][0]["arguments"], R"({"bpm":120})");
    EXPECT_EQ(first["output"][1]["call_id"], "call_2");
    EXPECT_EQ(first["usage"], ScriptedResponse::defaultUsage());

    // Each call output is sent and confirmed before the next one. This keeps the two items in the
    // peer's record in the same order the test expects.
    for (const char* callId : {"call_1", "call_2"}) {
        talk.send({{"type", "conversation.item.create"},
                   {"item", {{"type", "function_call_output"}, {"call_id", callId}, {"output", "ok"}}}});
        talk.next("conversation.item.created");
    }
    talk.send({{"type", "response.create"}});
    const Json last = talk.next("response.done")["response"];
    ASSERT_EQ(last["output"].size(), 1u);
    EXPECT_EQ(last["output"][0]["role"], "assistant");
    EXPECT_EQ(last["output"][0]["content"][0]["text"], "Tempo set and playing.");

    // The record holds only what the client sent, in arrival order, with none of the peer's own
    // events. The greeting before the first client event is therefore not listed.
    EXPECT_EQ(peer.eventTypes(), (std::vector<std::string>{"session.update", "conversation.item.create",
                                                           "response.create", "conversation.item.create",
                                                           "conversation.item.create", "response.create"}));
}

TEST(FakeRealtime, AResponseWithoutUsageLeavesTheKeyOut)
{
    FakeRealtime peer;
    // An explicit nullopt means the usage key is omitted entirely, not written as null.
    peer.scriptResponses({ScriptedResponse{.usage = std::nullopt}});
    Conversation talk(peer);
    talk.send({{"type", "response.create"}});
    const Json response = talk.next("response.done")["response"];
    EXPECT_FALSE(response.contains("usage"));
    EXPECT_EQ(response["status"], "completed");
}

TEST(FakeRealtime, CanDropTheSocketInTheMiddleOfAResponse)
{
    FakeRealtime peer;
    // With dropBeforeDone, the peer sends response.created and then closes the socket without
    // sending response.done.
    peer.scriptResponses({ScriptedResponse{.dropBeforeDone = true}});
    Conversation talk(peer);
    talk.send({{"type", "response.create"}});
    talk.next("response.created");
    ASSERT_TRUE(waitUntil([&] { return talk.closed.size() == 1; }));
    // The close was started by the peer, so it is published with byService set.
    EXPECT_TRUE(talk.closed.front().byService);
    for (const auto& event : talk.received)
        EXPECT_NE(event["type"], "response.done");
}

TEST(FakeRealtime, ASilentPeerRecordsButNeverAnswers)
{
    FakeRealtime peer;
    // greet=false suppresses session.created, and answer=false suppresses every reply. Incoming
    // frames are still recorded.
    peer.setBehaviour({.greet = false, .answer = false});
    Conversation talk(peer);
    talk.send({{"type", "session.update"}, {"session", Json::object()}});
    ASSERT_TRUE(waitUntil([&] { return peer.events().size() == 1; }));
    // Gives any reply that was already sent a chance to arrive, so the empty check below means
    // something.
    test::processEvents();
    EXPECT_TRUE(talk.received.empty());
    EXPECT_EQ(peer.events().front().type, "session.update");
}

TEST(FakeRealtime, RecordsFramesItCannotReadWithoutAType)
{
    FakeRealtime peer;
    Conversation talk(peer);
    // A frame that is not JSON goes out unchanged, because the connector does not check it.
    run(talk.connector.sendMessage("not json"));
    run(talk.connector.sendMessage(R"({"type":"response.create"})"));
    ASSERT_TRUE(waitUntil([&] { return peer.events().size() == 2; }));
    // A frame without a readable type is recorded with an empty type, in its place in the order.
    EXPECT_EQ(peer.eventTypes(), (std::vector<std::string>{"", "response.create"}));
    talk.next("response.done"); // an unreadable frame does not stop the script
}

TEST(FakeRealtime, TakesOnlyASecretTheBackendIssuedAndTellsAnyOtherKeyAsTheServiceDoes)
{
    const std::string issued = peers::mintClientSecret();
    std::string altered = issued;
    // The last character is flipped to '1' if it was '0', and to '0' otherwise. The altered secret
    // therefore always differs from the issued one in exactly one place.
    altered.back() = altered.back() == '0' ? '1' : '0';
    const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
    struct Case {
        const char* name;
        std::optional<std::string> authorization;
        bool taken;
    };
    // Only the first case, "Bearer " plus an unexpired secret minted by the shared signer, is
    // accepted. Every other case is refused: an expired secret, another signing key, an altered or
    // shortened secret, an invented key, a secret without the scheme and a missing header.
    const std::vector<Case> cases = {
        {"an issued secret", "Bearer " + issued, true},
        {"an issued secret that has expired", "Bearer " + peers::ClientSecrets::shared().mintExpiringAt(anHourAgo).value,
         false},
        {"another backend's secret", "Bearer " + peers::ClientSecrets("another signing key").mint().value, false},
        {"an issued secret altered", "Bearer " + altered, false},
        {"an issued secret's prefix", "Bearer " + issued.substr(0, issued.size() - 1), false},
        {"a made-up key", "Bearer ek_fake", false},
        {"an issued secret without the scheme", issued, false},
        {"no key", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRealtime peer;
        // A bare socket: what the peer sends and how it closes, with no client logic between.
        QWebSocket socket;
        std::vector<Json> received;
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [&](const QString& text) { received.push_back(Json::parse(text.toStdString())); });
        QNetworkRequest request(QUrl(QString::fromStdString(peer.url())));
        // The nullopt case sends no Authorization header at all.
        if (c.authorization)
            request.setRawHeader("Authorization", QByteArray::fromStdString(*c.authorization));
        socket.open(request);
        // Accepted and refused keys both produce at least one frame, so this wait holds for every
        // case.
        ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
        if (c.taken) {
            EXPECT_EQ(received.front()["type"], "session.created");
            continue;
        }
        EXPECT_EQ(received.front()["type"], "error");
        EXPECT_EQ(received.front()["error"]["code"], "invalid_api_key");
        EXPECT_EQ(received.front()["error"]["type"], "invalid_request_error");
        // After the error frame the peer closes the socket. It uses close code 3000 and a reason
        // that joins the error type and code with a dot.
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(int(socket.closeCode()), 3000);
        EXPECT_EQ(socket.closeReason(), QStringLiteral("invalid_request_error.invalid_api_key"));
        // A refused connection gets exactly the error frame and no session.created afterwards.
        EXPECT_EQ(received.size(), 1u) << "no session on a refused key";
    }
}

} // namespace
} // namespace tandrel::realtime
