/*
 * Starts the simulator as a child process with pipes on its stdin and stdout. It reads the port
 * from the first line the child prints, then opens a gRPC channel to that port on loopback. Each
 * control method makes one blocking call with a ten-second deadline, and a failed call becomes
 * std::runtime_error. The write end of the child's stdin is held until stop(). stop() closes the
 * pipes, then terminates and reaps the child; the destructor and every failed step of construction
 * rely on it.
 */
#include "dawsim/DawSimProcess.h"

#include "ControlWire.h"
#include "dawsim_control.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tandrel::dawsim {

namespace {

// kStartLimit bounds the whole wait for the first line, not each read; kCallLimit is the deadline
// given to every control call.
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kCallLimit = std::chrono::seconds(10);

std::string defaultProgram()
{
    // An empty variable counts as unset and falls back to the build-time default path.
    const char* binDir = std::getenv("TANDREL_BIN_DIR");
    if (binDir && *binDir)
        return std::string(binDir) + "/dawsim";
    return TANDREL_DAWSIM_DEFAULT_PROGRAM;
}

// Reads the simulator's first line, which names its port.
std::string readFirstLine(int fd)
{
    std::string line;
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    // Loops until a newline arrives, the deadline passes, poll fails or times out, or read reports
    // end of file because the child closed stdout; each early exit returns whatever partial text
    // arrived.
    while (line.find('\n') == std::string::npos) {
        // The remaining time is recomputed on each pass, so many short reads still share the one
        // ten-second limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            limit - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        // A signal interrupting poll or read only causes a retry, not a failure.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[128];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    // Text after the first newline is dropped; with no newline, find gives npos and the whole
    // partial text is returned.
    return line.substr(0, line.find('\n'));
}

void check(const grpc::Status& status, const char* call)
{
    if (!status.ok())
        throw std::runtime_error(std::string("dawsim ") + call + " failed: " + status.error_message());
}

} // namespace

struct DawSimProcess::Control {
    std::unique_ptr<wire::DawSimControl::Stub> stub;

    // Each call gets a fresh context, since a gRPC ClientContext serves only one call; its
    // deadline is ten seconds from now.
    std::unique_ptr<grpc::ClientContext> context() const
    {
        auto context = std::make_unique<grpc::ClientContext>();
        context->set_deadline(std::chrono::system_clock::now() + kCallLimit);
        return context;
    }
};

DawSimProcess::DawSimProcess(std::string program)
{
    if (program.empty())
        program = defaultProgram();

    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps these pipe ends out of any exec'd program; the dup2 actions give the child
    // stdin and stdout copies that do survive exec.
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        throw std::runtime_error("dawsim: cannot make a pipe");
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        throw std::runtime_error("dawsim: cannot make a pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::string portFlag = "--port";
    std::string portValue = "0";
    std::string watchFlag = "--watch-stdin";
    // posix_spawn takes non-const char*, so argv points into local strings that outlive the call.
    // Port "0" asks the simulator to pick a free port.
    char* argv[] = {program.data(), portFlag.data(), portValue.data(), watchFlag.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // These are stored before the spawn result is checked, so stop() closes them on the failure
    // path too.
    m_stdinWrite = toChild[1];
    m_stdoutRead = fromChild[0];
    if (spawned != 0) {
        // m_pid is still -1 here, so stop() only closes the pipes.
        stop();
        throw std::runtime_error("dawsim: cannot start " + program);
    }
    m_pid = pid;

    const std::string line = readFirstLine(m_stdoutRead);
    const std::string prefix = "LISTENING ";
    // rfind(prefix, 0) is a starts-with test. "LISTENING 50051" gives port 50051. Any other line,
    // or junk that atoi reads as 0, leaves m_port at 0 and fails below.
    if (line.rfind(prefix, 0) == 0)
        m_port = std::atoi(line.c_str() + prefix.size());
    if (m_port <= 0) {
        // The child is running at this point, and a constructor that throws never reaches the
        // destructor. So stop() must terminate and reap the child here.
        stop();
        throw std::runtime_error("dawsim did not come up (first line: \"" + line + "\")");
    }

    grpc::ChannelArguments arguments;
    // Disables gRPC's HTTP proxy support, so a proxy set in the environment is not used for this
    // loopback channel.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    m_control = std::make_unique<Control>();
    m_control->stub = wire::DawSimControl::NewStub(
        grpc::CreateCustomChannel(address(), grpc::InsecureChannelCredentials(), arguments));
}

DawSimProcess::~DawSimProcess()
{
    stop();
}

int DawSimProcess::port() const
{
    return m_port;
}

std::string DawSimProcess::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void DawSimProcess::exportAddress() const
{
    ::setenv("TANDREL_PTSL_ADDRESS", address().c_str(), 1);
    ::setenv("TANDREL_DAWSIM_CONTROL", address().c_str(), 1);
}

void DawSimProcess::inject(std::int32_t commandId, std::vector<SimAnswer> answers)
{
    wire::InjectRequest request;
    request.set_command_id(commandId);
    for (const auto& answer : answers)
        toWire(answer, request.add_answers());
    wire::Empty reply;
    check(m_control->stub->Inject(m_control->context().get(), request, &reply), "Inject");
}

void DawSimProcess::injectScript(const std::string& name, std::vector<ScriptAnswer> answers)
{
    wire::InjectScriptRequest request;
    request.set_name(name);
    for (const auto& answer : answers)
        toWire(answer, request.add_answers());
    wire::Empty reply;
    check(m_control->stub->InjectScript(m_control->context().get(), request, &reply),
          "InjectScript");
}

std::vector<LoggedRequest> DawSimProcess::requestLog()
{
    wire::LogReply reply;
    // requestLog and scriptLog each fetch the whole Log reply, which carries both lists, and keep
    // only their own half.
    check(m_control->stub->Log(m_control->context().get(), {}, &reply), "Log");
    std::vector<LoggedRequest> log;
    for (const auto& request : reply.requests())
        log.push_back(fromWire(request));
    return log;
}

std::vector<LoggedScript> DawSimProcess::scriptLog()
{
    wire::LogReply reply;
    check(m_control->stub->Log(m_control->context().get(), {}, &reply), "Log");
    std::vector<LoggedScript> log;
    for (const auto& script : reply.scripts())
        log.push_back(fromWire(script));
    return log;
}

std::string DawSimProcess::stateJson()
{
    wire::StateReply reply;
    check(m_control->stub->State(m_control->context().get(), {}, &reply), "State");
    return reply.json();
}

void DawSimProcess::setHostReady(bool ready)
{
    wire::SetHostReadyRequest request;
    request.set_ready(ready);
    wire::Empty reply;
    check(m_control->stub->SetHostReady(m_control->context().get(), request, &reply),
          "SetHostReady");
}

void DawSimProcess::setLaunchResult(bool launched)
{
    wire::SetLaunchResultRequest request;
    request.set_launched(launched);
    wire::Empty reply;
    check(m_control->stub->SetLaunchResult(m_control->context().get(), request, &reply),
          "SetLaunchResult");
}

void DawSimProcess::reset()
{
    wire::Empty reply;
    check(m_control->stub->Reset(m_control->context().get(), {}, &reply), "Reset");
}

ScriptAnswer DawSimProcess::runScript(const std::string& name, const std::vector<std::string>& args)
{
    wire::RunScriptRequest request;
    request.set_name(name);
    for (const auto& arg : args)
        request.add_args(arg);
    wire::ScriptAnswer reply;
    check(m_control->stub->RunScript(m_control->context().get(), request, &reply), "RunScript");
    return fromWire(reply);
}

bool DawSimProcess::running() const
{
    // This reports only whether a pid is held; a child that exited on its own still counts as
    // running until stop().
    return m_pid > 0;
}

void DawSimProcess::stop()
{
    if (m_stdinWrite >= 0) {
        ::close(m_stdinWrite);
        m_stdinWrite = -1;
    }
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // Sends SIGTERM, then polls waitpid every 5 ms for up to five seconds. If the child is
        // still unreaped, it sends SIGKILL and waits without a limit.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool reaped = false;
        while (!reaped && std::chrono::steady_clock::now() < limit) {
            const pid_t done = ::waitpid(m_pid, nullptr, WNOHANG);
            // waitpid failing with anything but EINTR, such as an already reaped child, also ends
            // the loop, so it never spins on a pid it cannot wait for.
            if (done == m_pid || (done < 0 && errno != EINTR))
                reaped = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        // The pid is cleared so a later stop(), such as the destructor's after an explicit stop,
        // skips the signals.
        m_pid = -1;
    }
    if (m_stdoutRead >= 0) {
        ::close(m_stdoutRead);
        m_stdoutRead = -1;
    }
}

} // namespace tandrel::dawsim
