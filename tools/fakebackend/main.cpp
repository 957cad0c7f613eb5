// fakebackend [--port N] [--project ID]: the fake backend for runs by hand. Prints the port it
// listens on (useful with port 0), then one line per request. It serves the users of one project
// of the account service: --project, else TANDREL_FAKEBACKEND_PROJECT_ID in its environment, else
// the account emulator's ("demo-tandrel"). The realtime peers (fakerealtime, voicepeer) take the
// client secrets it issues when they are given the same TANDREL_PEER_SIGNING_KEY in their
// environment.
#include "FakeBackend.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::uint16_t port = 0;
    const char* fromEnvironment = std::getenv("TANDREL_FAKEBACKEND_PROJECT_ID");
    std::string project = fromEnvironment && *fromEnvironment ? fromEnvironment : tandrel::fakebackend::kEmulatorProject;
    if (!tandrel::peers::PeerArguments("fakebackend").number("--port", "N", port).text("--project", "ID", project).read(argc, argv))
        return 2;
    try {
        tandrel::fakebackend::FakeBackend backend(port);
        backend.setAccountProject(project);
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
