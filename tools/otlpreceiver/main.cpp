// A trace collector on 127.0.0.1 for runs by hand: prints each span it receives as one JSON line.
//   otlpreceiver [--port N] [--status CODE] [--never-answer]
#include "OtlpReceiver.h"

#include "core/telemetry/Exporters.h"
#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Used when --port is absent; the default range keeps a given value within uint16_t.
    std::uint16_t port = 4318;
    tandrel::otlpreceiver::ReceiverAnswer answer;
    // On bad arguments, read() has already printed the usage or the bad value to stderr; exit
    // status 2 then, apart from 1 for a receiver that fails to start.
    const bool read = tandrel::peers::PeerArguments("otlpreceiver")
                          .number("--port", "N", port)
                          .number("--status", "CODE", answer.status)
                          .flag("--never-answer", answer.neverAnswer)
                          .read(argc, argv);
    if (!read)
        return 2;
    try {
        tandrel::otlpreceiver::OtlpReceiver receiver(port);
        receiver.setAnswer(answer);
        receiver.onRequest([](const tandrel::otlpreceiver::ReceivedRequest& request) {
            // An undecodable body is reported by its byte count alone.
            if (!request.decoded)
                std::cout << "{\"undecodable\": " << request.body.size() << "}\n";
            for (const auto& span : request.spans)
                std::cout << tandrel::spanJsonLine(span) << '\n';
            // Flushed after each request so a process reading the pipe gets each line at once.
            std::cout.flush();
        });
        std::cerr << "listening on " << receiver.tracesUrl() << '\n';
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
