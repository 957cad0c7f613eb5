// dawsim: a stand-in for the DAW host on 127.0.0.1, for tests and local runs.
//   dawsim [--port N] [--watch-stdin] [--files-root DIR]
// --port 0 picks a free port. The first line on standard output is always "LISTENING <port>".
// --watch-stdin stops the simulator when its standard input closes, so it never outlives the
// test that started it.
// --files-root DIR is the only folder bounces and exports may write into (the same as
// TANDREL_DAWSIM_FILES_ROOT).

#include "DawSimServer.h"
#include "DawSimulator.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

struct StopRequest {
    std::mutex lock;
    std::condition_variable wake;
    bool requested = false;

    void request()
    {
        {
            std::lock_guard guard(lock);
            requested = true;
        }
        wake.notify_all();
    }

    void wait()
    {
        std::unique_lock guard(lock);
        wake.wait(guard, [this] { return requested; });
    }
};

bool parsePort(std::string_view text, int& port)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

int usage()
{
    std::fprintf(stderr, "usage: dawsim [--port N] [--watch-stdin] [--files-root DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 31416;
    bool watchStdin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            if (!parsePort(argv[++i], port))
                return usage();
        } else if (arg.substr(0, 7) == "--port=") {
            if (!parsePort(arg.substr(7), port))
                return usage();
        } else if (arg == "--watch-stdin") {
            watchStdin = true;
        } else if (arg == "--files-root" && i + 1 < argc) {
            setenv("TANDREL_DAWSIM_FILES_ROOT", argv[++i], 1);
        } else {
            return usage();
        }
    }

    // Signals are taken by one thread below; block them before any other thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    tandrel::dawsim::DawSimulator simulator;
    tandrel::dawsim::DawSimServer server(simulator);
    const int bound = server.start(port);
    if (bound == 0) {
        std::fprintf(stderr, "dawsim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("LISTENING %d\n", bound);
    std::fflush(stdout);

    // Both waiting threads may still be blocked at exit; the request object outlives them.
    auto* stop = new StopRequest;
    std::thread([stop, stopSignals] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        stop->request();
    }).detach();
    if (watchStdin) {
        std::thread([stop] {
            char buffer[256];
            while (true) {
                const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EINTR))
                    break;
            }
            stop->request();
        }).detach();
    }

    stop->wait();
    server.stop();
    std::fflush(nullptr);
    std::_Exit(0);
}
