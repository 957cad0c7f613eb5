// fakerealtime [--port N]: the fake realtime service for runs by hand. Prints the port it listens
// on (useful with port 0), then one line per client event. A line "drop" on standard input cuts
// every open connection, as a service that goes away; "close" ends them with a closing handshake.
// It takes only client secrets that a fake backend issued and that have not expired: give both
// programs the same TANDREL_PEER_SIGNING_KEY in their environment.
#include "FakeRealtime.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>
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
        QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&commands, &QSocketNotifier::activated, &commands, [&peer, &commands] {
            char line[64] = {};
            const ssize_t read = ::read(STDIN_FILENO, line, sizeof line - 1);
            if (read <= 0) {
                commands.setEnabled(false); // standard input closed: no more commands
                return;
            }
            const std::string command(line, static_cast<std::size_t>(read));
            if (command.rfind("drop", 0) == 0)
                peer.dropConnections(true);
            else if (command.rfind("close", 0) == 0)
                peer.dropConnections(false);
        });
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fakerealtime: %s\n", error.what());
        return 1;
    }
}
