// A crash-report service on 127.0.0.1 for runs by hand: prints each event it receives as one JSON
// line. Build the program with -DSENTRY_DSN=<the printed DSN> to send it crash reports.
//   crashpeer [--port N] [--status CODE] [--retry-after SECONDS] [--never-answer]
#include "CrashPeer.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::uint16_t port = 0;
    tandrel::crashpeer::PeerAnswer answer;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            port = static_cast<std::uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--status" && i + 1 < argc)
            answer.status = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (arg == "--retry-after" && i + 1 < argc)
            answer.retryAfterSeconds = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (arg == "--never-answer")
            answer.neverAnswer = true;
        else {
            std::cerr << "usage: crashpeer [--port N] [--status CODE] [--retry-after SECONDS] [--never-answer]\n";
            return 2;
        }
    }
    try {
        tandrel::crashpeer::CrashPeer peer(port);
        peer.setAnswer(answer);
        peer.onEnvelope([](const tandrel::crashpeer::ReceivedEnvelope& envelope) {
            if (!envelope.decoded)
                std::cout << "{\"undecodable\": " << envelope.body.size() << "}\n";
            for (const auto& item : envelope.items)
                std::cout << tandrel::json::dumpSafe(item.payload) << '\n';
            std::cout.flush();
        });
        std::cerr << "DSN " << peer.dsn() << '\n';
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
