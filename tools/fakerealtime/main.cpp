// fakerealtime [--port N]: the fake realtime service for runs by hand. Prints the port it listens
// on (useful with port 0), then one line per client event.
#include "FakeRealtime.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto port = tandrel::peers::readPortArgument(argc, argv, "fakerealtime");
    if (!port)
        return 2;
    try {
        tandrel::fakerealtime::FakeRealtime peer(*port);
        peer.onEvent([](const tandrel::fakerealtime::RecordedEvent& event) {
            std::printf("#%d %s\n", event.connection, event.type.empty() ? "(unreadable)" : event.type.c_str());
            std::fflush(stdout);
        });
        std::printf("%u\n", static_cast<unsigned>(peer.port()));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fakerealtime: %s\n", error.what());
        return 1;
    }
}
