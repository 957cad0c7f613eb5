#include "StopRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tandrel::runner::stopRequests {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler only writes a byte; the event loop reads it (the self-pipe pattern).
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t requested = 0;
bool taken = false;

void onSignal(int)
{
    requested = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakePipe[1], &byte, 1);
}

// pipe2 is Linux's: plain pipe() and fcntl work on every POSIX system (macOS included).
bool openPipe()
{
    if (::pipe(wakePipe) != 0)
        return false;
    for (int fd : wakePipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

void take()
{
    if (taken || (wakePipe[0] < 0 && !openPipe()))
        return;
    struct sigaction action{};
    action.sa_handler = onSignal;
    // A second request acts as it would without us: a program stuck while stopping still ends.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    taken = true;
}

bool received() { return requested != 0; }

void quitOnRequest(QObject* owner)
{
    take();
    if (!taken)
        return;
    // A byte written before this point is still in the pipe: the notifier fires as soon as the
    // loop runs.
    auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        while (::read(wakePipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
}

void release()
{
    if (!taken)
        return;
    for (int signal : kSignals)
        ::signal(signal, SIG_DFL);
    taken = false;
}

} // namespace tandrel::runner::stopRequests
