// The loopback voice peer for runs by hand: point the application's realtime base URL at the
// address it prints.
#include "VoicePeer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: voicepeer [port]\n");
        return 2;
    }
    tandrel::voicepeer::VoicePeer peer(static_cast<std::uint16_t>(port));
    peer.onEvent([](const tandrel::fakerealtime::RecordedEvent& event) {
        std::printf("<- %s\n", event.type.empty() ? "(not an event)" : event.type.c_str());
        std::fflush(stdout);
    });
    std::printf("voicepeer listening on %s\n", peer.url().c_str());
    std::fflush(stdout);
    return app.exec();
}
