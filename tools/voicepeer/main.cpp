// voicepeer [--port N] [--refuse-audio]: the loopback voice peer for runs by hand; point the
// application's realtime base URL at the address it prints (the text agents' WebSocket sessions
// land on it too). --refuse-audio answers every offer's audio section refused, as a service that
// cannot take the offered audio. Offers and sessions are taken only under a client secret that a
// fake backend issued and that has not expired: give both programs the same
// TANDREL_PEER_SIGNING_KEY in their environment.
#include "VoicePeer.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::uint16_t port = 0;
    tandrel::voicepeer::VoicePeerBehaviour behaviour;
    if (!tandrel::peers::PeerArguments("voicepeer")
             .number("--port", "N", port)
             .flag("--refuse-audio", behaviour.refuseAudio)
             .read(argc, argv))
        return 2;
    try {
        tandrel::voicepeer::VoicePeer peer(port);
        peer.setBehaviour(behaviour);
        peer.onEvent([](const tandrel::fakerealtime::RecordedEvent& event) {
            std::printf("<- %s\n", event.type.empty() ? "(not an event)" : event.type.c_str());
            std::fflush(stdout);
        });
        peer.textSessions().onEvent([](const tandrel::fakerealtime::RecordedEvent& event) {
            std::printf("<- text %d: %s\n", event.connection, event.type.empty() ? "(not an event)" : event.type.c_str());
            std::fflush(stdout);
        });
        std::printf("voicepeer listening on %s\n", peer.url().c_str());
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "voicepeer: %s\n", error.what());
        return 1;
    }
}
