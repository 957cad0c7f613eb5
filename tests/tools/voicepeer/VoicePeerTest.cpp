// The voice peer as the realtime service's one origin: offers over HTTP, the text agents'
// WebSocket sessions beside them, and the client secret both must carry.
#include "voicepeer/VoicePeer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::voicepeer {
namespace {

using fakerealtime::FakeFunctionCall;
using test::waitUntil;

// A bare WebSocket client on the peer's origin: what arrives, nothing read into it.
struct TextClient {
    TextClient(const VoicePeer& peer, const std::string& secret)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { received.push_back(Json::parse(text.toStdString())); });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/realtime?model=gpt-realtime").arg(peer.port())));
        request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(secret));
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
    TextClient client(peer, "ek_text");

    ASSERT_TRUE(client.next("session.created"));
    client.send({{"type", "response.create"}});
    const auto done = client.next("response.done");
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)["response"]["output"][0]["name"], "muteTracks");

    ASSERT_EQ(peer.textSessions().handshakes().size(), 1u);
    const auto& handshake = peer.textSessions().handshakes().front();
    EXPECT_EQ(handshake.path, "/v1/realtime");
    EXPECT_EQ(handshake.header("Authorization"), std::optional<std::string>("Bearer ek_text"));
    EXPECT_EQ(peer.textSessions().eventTypes(), (std::vector<std::string>{"response.create"}));
    EXPECT_TRUE(peer.offers().empty()) << "a handshake is no offer";
    EXPECT_TRUE(peer.events().empty());
    EXPECT_EQ(peer.liveSessions(), 0);
}

TEST(VoicePeer, WithAClientSecretOffersAndTextSessionsUnderAnyOtherKeyAreRefused)
{
    struct Case {
        const char* name;
        std::optional<std::string> bearer;
        int status;
    };
    const std::vector<Case> cases = {
        {"another key", "ek_other", 401},
        {"no key", std::nullopt, 401},
        // Past the key, the offer itself is read: this one is no SDP.
        {"the issued key", "ek_fake", 400},
    };
    VoicePeer peer;
    peer.setBehaviour({.clientSecret = std::string("ek_fake")});
    QNetworkAccessManager network;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkRequest request(QUrl(QString::fromStdString(peer.url() + "?model=gpt-realtime")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/sdp"));
        if (c.bearer)
            request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*c.bearer));
        std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("not a session description")));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        if (c.status == 401) {
            EXPECT_EQ(Json::parse(reply->readAll().toStdString(), nullptr, false)["error"]["code"], "invalid_api_key");
        }
    }
    EXPECT_EQ(peer.liveSessions(), 0);

    TextClient refused(peer, "ek_other");
    const auto error = refused.next("error");
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["error"]["code"], "invalid_api_key");
    TextClient taken(peer, "ek_fake");
    EXPECT_TRUE(taken.next("session.created"));
}

} // namespace
} // namespace tandrel::voicepeer
