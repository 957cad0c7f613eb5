// fakerealtime [--port N]: the fake realtime service for runs by hand. Prints the port it listens
// on (useful with port 0), then one line per client event.
#include "FakeRealtime.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "fakerealtime: bad port %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: fakerealtime [--port N]\n");
            return 2;
        }
    }
    try {
        tandrel::fakerealtime::FakeRealtime peer(static_cast<std::uint16_t>(port));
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
