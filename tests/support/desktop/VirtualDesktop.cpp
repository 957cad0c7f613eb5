/*
 * Starts a private X server for a test, optionally with openbox managing its windows, and runs X
 * command-line tools against it. `start` checks PATH with `installed`, launches Xvfb through
 * `spawn` and reads the display number Xvfb writes to a pipe. When a window manager is asked for,
 * it launches openbox with that DISPLAY and polls xdotool through `run` until it answers. `run`
 * forks and execs with the display's environment, collects stdout and reports failed execs through
 * a close-on-exec pipe. The destructor stops the window manager first, then the server.
 */
#include "support/desktop/VirtualDesktop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace tandrel::test {

namespace {

// A command line and an environment made before fork: the child of a program with threads may
// only call what is safe after fork (no allocation), so it only redirects and execs.
struct Command {
    // `argv` and `envp` point into these strings' buffers, so both string vectors are complete
    // before any pointer is taken; a later push could move the strings and leave the pointers
    // dangling.
    std::vector<std::string> strings;
    std::vector<std::string> environmentStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;

    Command(std::vector<std::string> arguments, const std::string& display)
        : strings(std::move(arguments))
    {
        // An inherited DISPLAY is dropped only when a new one is given, e.g. ":5" becomes
        // "DISPLAY=:5"; with an empty display the environment passes through unchanged.
        for (char** e = environ; e && *e; ++e)
            if (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0)
                environmentStrings.emplace_back(*e);
        if (!display.empty())
            environmentStrings.push_back("DISPLAY=" + display);
        for (auto& a : strings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environmentStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// Runs the program with its output thrown away, in a process group of its own; -1 on failure.
pid_t spawn(std::vector<std::string> arguments, const std::string& display)
{
    Command command(std::move(arguments), display);
    const pid_t pid = fork();
    // The parent gets the child's pid, or -1 when fork failed, and returns either as is.
    if (pid != 0)
        return pid;
    // A group of its own keeps the child out of the test's process group, so signals sent to that
    // group do not reach it.
    setpgid(0, 0);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    execvpe(command.argv[0], command.argv.data(), command.envp.data());
    // `_exit` skips the parent's atexit handlers and copied stdio buffers; 127 marks an exec that
    // failed.
    _exit(127);
}

// Stops a child: politely, then for good after a while.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // 200 checks 10 ms apart give the child about two seconds after SIGTERM; the blocking wait
    // after SIGKILL reaps it.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool exited(pid_t pid)
{
    // Reaps the child when it has ended, so a later wait for the same pid no longer finds it.
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

} // namespace

bool VirtualDesktop::installed(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Empty entries are skipped, e.g. "/a::/b" or a trailing colon, which leaves `start == size`
    // and one empty last piece before the loop stops.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

std::unique_ptr<VirtualDesktop> VirtualDesktop::start(const Options& options, std::string* whyNot)
{
    auto fail = [&](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return std::unique_ptr<VirtualDesktop>();
    };
    if (!installed("Xvfb"))
        return fail("Xvfb is not installed");
    if (options.windowManager && !installed("openbox"))
        return fail("openbox is not installed");
    // The window manager is awaited through xdotool; without it the wait would only time out.
    if (options.windowManager && !installed("xdotool"))
        return fail("xdotool is not installed");

    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    // The pipe has no close-on-exec flag, so Xvfb inherits the write end through exec and is told
    // its number on the command line.
    if (pipe(fds) != 0)
        return fail(std::string("no pipe: ") + std::strerror(errno));
    // With the default options this is "2560x1600x24".
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    std::unique_ptr<VirtualDesktop> desktop(new VirtualDesktop);
    desktop->m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                               "tcp", "-noreset"},
                              {});
    // The parent drops its write end so that a read sees end of file once Xvfb exits without
    // writing.
    close(fds[1]);
    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Reads until a newline or 15 seconds; the 100 ms poll lets the deadline be checked even when
    // nothing arrives.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&waitFor, 1, 100) > 0) {
            char buffer[32];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, std::size_t(got));
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    // A failed fork leaves `m_server` at -1; returning here destroys `desktop`, whose destructor
    // stops any server that did start.
    if (number.empty() || desktop->m_server <= 0)
        return fail("Xvfb did not start");
    // E.g. "99\n" trimmed to "99" gives ":99".
    desktop->m_display = ":" + number;

    if (options.windowManager) {
        desktop->m_windowManager = spawn({"openbox", "--sm-disable"}, desktop->m_display);
        if (!desktop->waitForWindowManager(15000))
            return fail("openbox did not start on " + desktop->m_display);
    }
    return desktop;
}

VirtualDesktop::~VirtualDesktop()
{
    // `stop` ignores pids of -1, so this also runs for a desktop without a window manager.
    stop(m_windowManager);
    stop(m_server);
}

void VirtualDesktop::useForThisProcess() const
{
    // Overwrites any existing values; only Qt started after this call sees them.
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
}

QString VirtualDesktop::run(const QString& program, const QStringList& arguments, int* exitCode) const
{
    // Plain fork and exec: this also runs before the test's QGuiApplication exists. A pipe closed
    // by a successful exec carries the errno of a failed one, so a missing program is told apart
    // from one that ran and failed.
    if (exitCode)
        *exitCode = -1;
    int out[2];
    int execError[2];
    if (pipe(out) != 0)
        return {};
    // A successful exec closes this pipe and the parent reads nothing; a failed one leaves the
    // child to write its errno.
    if (pipe2(execError, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    std::vector<std::string> argv{program.toStdString()};
    for (const auto& argument : arguments)
        argv.push_back(argument.toStdString());
    Command command(std::move(argv), m_display);
    const pid_t pid = fork();
    if (pid == 0) {
        // Stdout goes to the pipe, stderr is discarded and stdin is inherited.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        close(execError[0]);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        execvpe(command.argv[0], command.argv.data(), command.envp.data());
        const int error = errno;
        [[maybe_unused]] const auto written = write(execError[1], &error, sizeof error);
        _exit(127);
    }
    // Without closing its write ends the parent's reads would never see end of file.
    close(out[1]);
    close(execError[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Output is read to end of file before waiting, so a child that fills the pipe is not left
    // blocked while the parent waits.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(got));
    close(out[0]);
    int error = 0;
    const bool execFailed = pid > 0 && read(execError[0], &error, sizeof error) == sizeof error;
    close(execError[0]);
    int status = 0;
    // A child killed by a signal is not WIFEXITED, so `*exitCode` stays -1.
    const bool exited = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    if (exited && exitCode)
        *exitCode = WEXITSTATUS(status);
    // Exit code 127 is reported even when the program itself returned it.
    if (pid < 0 || execFailed || (exited && WEXITSTATUS(status) == 127)) {
        ADD_FAILURE() << "could not run " << program.toStdString() << ": "
                      << (execFailed ? std::strerror(error) : pid < 0 ? "no fork" : "exit code 127")
                      << " (is it installed? scripts/install-deps.sh brings it)";
    }
    // Trimming turns e.g. "3\n" into "3".
    return QString::fromStdString(text).trimmed();
}

QString VirtualDesktop::xdotool(const QStringList& arguments, int* exitCode) const
{
    return run(QStringLiteral("xdotool"), arguments, exitCode);
}

QString VirtualDesktop::xprop(const QString& windowId, const QString& property) const
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId, property}, nullptr);
}

bool VirtualDesktop::waitForWindowManager(int timeoutMs) const
{
    // openbox announces itself on the root window; xdotool can read the desktop count then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // An openbox that has already exited ends the wait at once instead of after the whole
        // timeout.
        if (m_windowManager > 0 && exited(m_windowManager))
            return false;
        int code = -1;
        const QString count = xdotool({QStringLiteral("get_num_desktops")}, &code);
        // Checked every 50 ms, so 15000 ms allows about 300 attempts.
        if (code == 0 && !count.isEmpty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace tandrel::test
