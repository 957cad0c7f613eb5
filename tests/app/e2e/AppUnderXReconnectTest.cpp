// The shipped program when the realtime service drops the voice conversation: the program says it
// is disconnected, connects again by itself after a second with a secret it fetched anew (the
// service's secrets live a minute), and the new conversation goes on without greeting again.

#include "UnderXSteps.h"

#include "voicepeer/VoicePeer.h"

using namespace std::chrono_literals;
using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

namespace {

int sessionsGreeted(const tandrel::voicepeer::VoicePeer& peer)
{
    int greetings = 0;
    for (const auto& event : peer.events())
        greetings += event.type == "conversation.item.create" && event.text.find("\"Hello\"") != std::string::npos;
    return greetings;
}

} // namespace

TEST_F(SignedInProgramUnderX, ADroppedConversationShowsDisconnectedAndComesBackByItself)
{
    tandrel::voicepeer::VoicePeer voice;
    Peers peers;
    aimAt(peers, voice);
    RunningApp app(*tandrel::test::desktop, peers.options());
    QString window;
    ASSERT_NO_FATAL_FAILURE(signIn(app, window));
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen() && sessionsGreeted(voice) == 1; }, 30s))
        << "the conversation opens and greets\n" << app.output().toStdString();
    ASSERT_TRUE(app.waitForLine("Connection state changed: OpenAiConnectionState.connected", 10s));

    // The service goes away: the program says so, and no longer shows a live conversation.
    voice.closeChannel();
    EXPECT_TRUE(app.waitForLine("OrchestratorAgent Conversation lost", 10s)) << app.output().toStdString();
    EXPECT_TRUE(app.waitForLine("Connection state changed: OpenAiConnectionState.disconnected", 10s))
        << app.output().toStdString();
    EXPECT_TRUE(app.waitForLine("Reconnecting in 1 seconds...", 10s)) << app.output().toStdString();

    // A second later the same road as at sign-in opens a new conversation. Its connect is over
    // (a greeting would have been sent by then), and the user is not greeted again.
    ASSERT_TRUE(tandrel::test::waitUntil(
        [&] { return voice.channelOpen() && app.output().count("Agent initialized") == 2; }, 30s))
        << "the conversation comes back\n" << app.output().toStdString();
    // The state line follows the connect a moment later.
    EXPECT_TRUE(tandrel::test::waitUntil(
        [&] { return app.output().count("Connection state changed: OpenAiConnectionState.connected") == 2; }, 10s))
        << app.output().toStdString();
    EXPECT_EQ(sessionsGreeted(voice), 1) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains(kPassword.toUtf8()));

    // With less than a minute left the secret is stale: the reconnect fetched a new one and the
    // peer, which takes only live secrets the backend issued, saw it on the new offer.
    int fetches = 0;
    for (const auto& request : peers.backend.requests())
        fetches += request.route == "getSession";
    EXPECT_EQ(fetches, 2);
    ASSERT_GE(voice.offers().size(), 2u);
    const auto first = voice.offers().front().header("Authorization");
    const auto latest = voice.offers().back().header("Authorization");
    ASSERT_TRUE(first && latest);
    EXPECT_NE(*first, *latest) << "the reconnect used the secret fetched for it";

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
