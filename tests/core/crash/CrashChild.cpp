// Starts the crash reporter and then dies the way the first argument says, so the test can check
// what the next start sends.
//   crash_child <dsn> <pending folder> terminate|signal
#include "core/crash/CrashReporter.h"
#include "core/errors/AppError.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

[[gnu::noinline]] void crashHere()
{
    std::raise(SIGSEGV);
    // Not a tail call, so this frame stays on the stack.
    std::puts("survived");
}

[[gnu::noinline]] void giveUpInWorker()
{
    throw tandrel::StateError("worker gave up");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    tandrel::CrashReporterOptions options;
    options.dsn = argv[1];
    options.pendingDirectory = argv[2];
    options.release = "tandrel@child";
    auto reporter = tandrel::startCrashReporter(options);
    tandrel::CrashReportUser user{std::string("uid-7"), std::string("ada@example.com")};
    tandrel::CrashReporterUser& scope = *reporter;
    auto set = scope.setUser(user); // completes at once
    (void)set;

    if (std::strcmp(argv[3], "terminate") == 0) {
        // An error escaping a thread ends the process through std::terminate.
        std::thread([] { giveUpInWorker(); }).join();
    } else if (std::strcmp(argv[3], "signal") == 0) {
        crashHere();
    }
    return 3;
}
