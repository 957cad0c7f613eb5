// fakebackend [--port N]: the fake backend for runs by hand. Prints the port it listens on
// (useful with port 0), then one line per request. The realtime peers (fakerealtime, voicepeer)
// take the client secrets it issues when they are given the same TANDREL_PEER_SIGNING_KEY in
// their environment.
#include "FakeBackend.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto port = tandrel::peers::readPortArgument(argc, argv, "fakebackend");
    if (!port)
        return 2;
    try {
        tandrel::fakebackend::FakeBackend backend(*port);
        backend.onRequest([](const tandrel::fakebackend::RecordedRequest& request,
                             const tandrel::fakebackend::ScriptedAnswer& answer) {
            std::printf("%s %s -> %d\n", request.method.c_str(), request.path.c_str(), answer.status);
            std::fflush(stdout);
        });
        std::printf("%u\n", static_cast<unsigned>(backend.port()));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fakebackend: %s\n", error.what());
        return 1;
    }
}
