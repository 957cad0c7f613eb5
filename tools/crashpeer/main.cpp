// A crash-report service on 127.0.0.1 for runs by hand: prints each event it receives as one JSON
// line. Build the program with -DSENTRY_DSN=<the printed DSN> to send it crash reports.
//   crashpeer [--port N] [--status CODE] [--retry-after SECONDS] [--never-answer]
#include "CrashPeer.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::uint16_t port = 0;
    tandrel::crashpeer::PeerAnswer answer;
    const bool read = tandrel::peers::PeerArguments("crashpeer")
                          .number("--port", "N", port)
                          .number("--status", "CODE", answer.status)
                          .number("--retry-after", "SECONDS", answer.retryAfterSeconds)
                          .flag("--never-answer", answer.neverAnswer)
                          .read(argc, argv);
    if (!read)
        return 2;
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
