// The voice peer as the realtime service's one origin: offers over HTTP, the text agents'
// WebSocket sessions beside them, and the client secret both must carry.
#include "voicepeer/VoicePeer.h"

#include "peers/ClientSecrets.h"
#include "support/TestSupport.h"
#include "tools/peers/RawHttp.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::voicepeer {
namespace {

using fakerealtime::FakeFunctionCall;
using test::waitUntil;

// A bare WebSocket client on the peer's origin: what arrives, nothing read into it.
struct TextClient {
    TextClient(const VoicePeer& peer, const std::optional<std::string>& authorization)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { received.push_back(Json::parse(text.toStdString())); });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/realtime?model=gpt-realtime").arg(peer.port())));
        if (authorization)
            request.setRawHeader("Authorization", QByteArray::fromStdString(*authorization));
        socket.open(request);
    }
    void send(const Json& event) { socket.sendTextMessage(QString::fromStdString(event.dump())); }
    std::optional<Json> next(const std::string& type)
    {
        std::optional<Json> found;
        waitUntil([&] {
            for (const auto& event : received)
                if (event.value("type", "") == type)
                    found = event;
            return found.has_value();
        });
        return found;
    }

    QWebSocket socket;
    std::vector<Json> received;
};

TEST(VoicePeer, TheTextAgentsSessionsOnItsOriginArePlayedByItsTextPeerAndEndNoConversation)
{
    VoicePeer peer;
    peer.textSessions().scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"call_1", "muteTracks", R"({"trackNames":["Bass"],"mute":true})"}}}});
    const std::string secret = peers::mintClientSecret();
    TextClient client(peer, "Bearer " + secret);

    ASSERT_TRUE(client.next("session.created"));
    client.send({{"type", "response.create"}});
    const auto done = client.next("response.done");
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)["response"]["output"][0]["name"], "muteTracks");

    ASSERT_EQ(peer.textSessions().handshakes().size(), 1u);
    const auto& handshake = peer.textSessions().handshakes().front();
    EXPECT_EQ(handshake.path, "/v1/realtime");
    EXPECT_EQ(handshake.header("Authorization"), "Bearer " + secret);
    EXPECT_EQ(peer.textSessions().eventTypes(), (std::vector<std::string>{"response.create"}));
    EXPECT_TRUE(peer.offers().empty()) << "a handshake is no offer";
    EXPECT_TRUE(peer.events().empty());
    EXPECT_EQ(peer.liveSessions(), 0);
}

TEST(VoicePeer, OffersAndTextSessionsUnderAnyKeyButAnIssuedLiveSecretAreRefused)
{
    const std::string issued = peers::mintClientSecret();
    std::string altered = issued;
    altered.back() = altered.back() == '0' ? '1' : '0';
    const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
    struct Case {
        const char* name;
        std::optional<std::string> authorization;
        int status;
    };
    const std::vector<Case> cases = {
        {"an issued secret that has expired", "Bearer " + peers::ClientSecrets::shared().mintExpiringAt(anHourAgo).value,
         401},
        {"another backend's secret", "Bearer " + peers::ClientSecrets("another signing key").mint().value, 401},
        {"an issued secret altered", "Bearer " + altered, 401},
        {"a made-up key", "Bearer ek_other", 401},
        {"no key", std::nullopt, 401},
        // Past the key, the offer itself is read: this one is no SDP.
        {"an issued secret", "Bearer " + issued, 400},
    };
    VoicePeer peer;
    QNetworkAccessManager network;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkRequest request(QUrl(QString::fromStdString(peer.url() + "?model=gpt-realtime")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/sdp"));
        if (c.authorization)
            request.setRawHeader("Authorization", QByteArray::fromStdString(*c.authorization));
        std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("not a session description")));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        if (c.status == 401) {
            EXPECT_EQ(Json::parse(reply->readAll().toStdString(), nullptr, false)["error"]["code"], "invalid_api_key");
        }

        // The text agents' sessions on the same origin answer the same key the same way.
        TextClient text(peer, c.authorization);
        if (c.status == 401) {
            const auto error = text.next("error");
            ASSERT_TRUE(error);
            EXPECT_EQ((*error)["error"]["code"], "invalid_api_key");
        } else {
            EXPECT_TRUE(text.next("session.created"));
        }
    }
    EXPECT_EQ(peer.liveSessions(), 0);
}

// A request no client should send is refused at once, 400 (413 for a body past the peer's bound),
// never read by guessing; the peer goes on serving, and the next request is read and answered.
TEST(VoicePeer, AMalformedRequestIsRefusedAndTheNextOneIsServed)
{
    const std::string requestLine = "POST /v1/realtime?model=gpt-realtime HTTP/1.1\r\n";
    const std::string usual = "Host: 127.0.0.1\r\nContent-Type: application/sdp\r\n";
    struct Case {
        const char* name;
        std::string head;
        int status;
    };
    const std::vector<Case> cases = {
        {"a length that is no number", requestLine + usual + "Content-Length: abc\r\n", 400},
        {"a negative length", requestLine + usual + "Content-Length: -1\r\n", 400},
        {"a length past every number", requestLine + usual + "Content-Length: 99999999999999999999999\r\n", 400},
        {"a length one past 64 bits", requestLine + usual + "Content-Length: 18446744073709551616\r\n", 400},
        {"a length of 2^63", requestLine + usual + "Content-Length: 9223372036854775808\r\n", 400},
        {"a length of 2^64 - 1", requestLine + usual + "Content-Length: 18446744073709551615\r\n", 400},
        {"a signed length", requestLine + usual + "Content-Length: +5\r\n", 400},
        {"a fractional length", requestLine + usual + "Content-Length: 5.0\r\n", 400},
        {"an empty length", requestLine + usual + "Content-Length:\r\n", 400},
        {"two lengths that differ", requestLine + usual + "Content-Length: 5\r\nContent-Length: 6\r\n", 400},
        {"a header without a name", requestLine + usual + ": 5\r\nContent-Length: 5\r\n", 400},
        {"a folded header", requestLine + usual + "X-Note: a\r\n b\r\nContent-Length: 5\r\n", 400},
        {"a request line without a version", "POST /v1/realtime\r\n" + usual + "Content-Length: 5\r\n", 400},
        {"a length past the peer's bound", requestLine + usual + "Content-Length: 2000000\r\n", 413},
    };
    // The same heads as the text agents' WebSocket upgrade on this origin: refused before the
    // handshake is handed on.
    const std::string upgrade = "GET /v1/realtime?model=gpt-realtime HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    std::vector<Case> requests = cases;
    for (const auto& c : cases)
        if (c.head.rfind(requestLine + usual, 0) == 0)
            requests.push_back({c.name, upgrade + c.head.substr(requestLine.size() + usual.size()), c.status});
    VoicePeer peer;
    for (const auto& c : requests) {
        SCOPED_TRACE(std::string(c.name) + (c.head.rfind("GET ", 0) == 0 ? ", an upgrade" : ", an offer"));
        const auto refused = test::rawExchange(peer.port(), c.head + "\r\nv=0\r\n");
        EXPECT_EQ(refused ? refused->status : 0, c.status) << (refused ? refused->head : "no answer");

        // Well formed, but without a key: read, and answered as the service does.
        const auto next = test::rawExchange(peer.port(), requestLine + usual + "Content-Length: 5\r\n\r\nv=0\r\n");
        ASSERT_TRUE(next) << "the peer stopped serving";
        EXPECT_EQ(next->status, 401) << next->head;
        EXPECT_EQ(Json::parse(next->body, nullptr, false)["error"]["code"], "invalid_api_key");
    }
    // Only the requests that were read are offers, and no refused upgrade reached the text peer.
    EXPECT_EQ(peer.offers().size(), requests.size());
    EXPECT_TRUE(peer.textSessions().handshakes().empty());
}

// Each offer is answered on a connection of its own, however the client asks: the answer says
// the connection closes, and it then does, with an offer sent behind it never read. A head whose
// lines end in a bare LF is read all the same, and a client that closed its writing side after
// its offer still gets the answer.
TEST(VoicePeer, AnOfferIsAnsweredAndItsConnectionThenEndsHoweverTheClientAsks)
{
    const std::string offer = "POST /v1/realtime?model=gpt-realtime HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/sdp\r\nContent-Length: 5\r\n\r\nv=0\r\n";
    struct Case {
        std::string name;
        std::string request;
        bool closesWriting = false;
    };
    std::vector<Case> requests = {{"kept alive", offer},
                                  {"with bare line feeds", test::withBareLineFeeds(offer)},
                                  {"its writing side closed after them", offer, true}};
    for (const auto& c : test::closingCases())
        requests.push_back({c.name, test::asSentBy(offer, c.version, c.connection)});
    VoicePeer peer;
    for (const auto& [name, request, closesWriting] : requests) {
        SCOPED_TRACE(name);
        const std::size_t before = peer.offers().size();
        const auto received = test::rawUntilClosed(peer.port(), request + offer, closesWriting);
        ASSERT_TRUE(received) << "the connection stayed open";
        const auto answers = test::wholeAnswers(QByteArray::fromStdString(*received), true);
        ASSERT_EQ(answers.size(), 1u) << *received;
        // Without a key: read, and refused as the service refuses it.
        EXPECT_EQ(answers[0].status, 401) << answers[0].head;
        EXPECT_NE(answers[0].head.find("\r\nConnection: close"), std::string::npos) << answers[0].head;
        EXPECT_EQ(peer.offers().size() - before, 1u);
    }
}

// HEAD gets the head GET gets, the refusal of anything but an offer, and no body; the
// connection then ends, as after every answer here.
TEST(VoicePeer, AHeadRequestGetsTheHeadAGetGetsAndNoBody)
{
    VoicePeer peer;
    const std::string get = "GET /v1/realtime HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto alone = test::rawExchange(peer.port(), get);
    ASSERT_TRUE(alone) << "no answer to GET";
    EXPECT_EQ(alone->status, 405) << alone->head;
    const auto received = test::rawUntilClosed(peer.port(), "HEAD" + get.substr(3));
    ASSERT_TRUE(received) << "the connection stayed open";
    EXPECT_EQ(*received, alone->head + "\r\n\r\n");
}

} // namespace
} // namespace tandrel::voicepeer
