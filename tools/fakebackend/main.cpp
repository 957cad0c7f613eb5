// fakebackend [--port N]: the fake backend for runs by hand. Prints the port it listens on
// (useful with port 0), then one line per request.
#include "FakeBackend.h"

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
                std::fprintf(stderr, "fakebackend: bad port %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: fakebackend [--port N]\n");
            return 2;
        }
    }
    try {
        tandrel::fakebackend::FakeBackend backend(static_cast<std::uint16_t>(port));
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
