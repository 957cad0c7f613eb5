// ./scripts/run.sh as a user or a service manager runs it on a machine without a display: a stop
// request to the script (or Ctrl-C to its whole group), once or twice, ends the program through its
// own exit path and then everything started for it (the simulator, the account emulator, the X
// server) and the folders made for them, whenever the request comes and whatever the terminal sends
// while the script stops them. The real script runs on this build folder, whose install and build
// steps then find nothing to do; a moment that passes too quickly to aim at is held open by a
// stand-in for the command that runs then.
#include "support/PrivateHome.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What /proc says of a process; the start time tells a reused pid from the one we saw.
struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
    unsigned long long start = 0;
    std::string name;
};

std::optional<ProcessInfo> readProcess(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return std::nullopt;
    // The name may hold spaces and parentheses: it ends at the last ')'.
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text.size())
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 2));
    rest >> info.state >> info.parent;
    std::string skipped;
    for (int field = 5; field < 22; ++field)
        rest >> skipped;
    rest >> info.start;
    if (!rest)
        return std::nullopt;
    return info;
}

// A zombie has ended: only its parent's reaping is left.
bool stillRunning(const ProcessInfo& seen)
{
    const auto now = readProcess(seen.pid);
    return now && now->start == seen.start && now->state != 'Z';
}

// Every process below `root`, from one walk of /proc.
std::vector<ProcessInfo> descendantsOf(pid_t root)
{
    std::map<pid_t, std::vector<ProcessInfo>> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (auto info = readProcess(static_cast<pid_t>(std::stol(name))); info && info->state != 'Z')
            children[info->parent].push_back(*info);
    }
    std::vector<ProcessInfo> found;
    std::vector<pid_t> parents{root};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& child : children[parent]) {
            found.push_back(child);
            parents.push_back(child.pid);
        }
    }
    return found;
}

std::set<std::string> namesOf(const std::vector<ProcessInfo>& processes)
{
    std::set<std::string> names;
    for (const auto& process : processes)
        names.insert(process.name);
    return names;
}

bool anyNamed(const std::vector<ProcessInfo>& processes, const std::string& name)
{
    return std::any_of(processes.begin(), processes.end(), [&](const auto& process) { return process.name == name; });
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lastLines(const std::string& text, std::size_t count = 60)
{
    std::size_t at = text.size();
    for (std::size_t lines = 0; at > 0 && lines <= count; --at)
        lines += text[at - 1] == '\n' ? 1 : 0;
    return text.substr(at);
}

// The script started as a process group of its own, as a terminal or a service manager starts it.
// Whatever it left is killed at the end, so a failed case leaves no process behind.
class StartedScript {
public:
    StartedScript(const std::string& script, const std::vector<std::string>& arguments,
                  const QProcessEnvironment& environment, const std::string& workingDirectory, const std::string& output)
    {
        std::vector<std::string> argv{script};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> envp;
        for (const QString& entry : environment.toStringList())
            envp.push_back(entry.toStdString());
        std::vector<char*> argvPointers, envpPointers;
        for (auto& argument : argv)
            argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);
        for (auto& entry : envp)
            envpPointers.push_back(entry.data());
        envpPointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
        // A signal ignored on entry cannot be trapped by a shell: the script starts with the
        // defaults and nothing blocked, whatever this process has.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
            sigaddset(&defaults, signal);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        if (posix_spawn(&m_pid, script.c_str(), &actions, &attributes, argvPointers.data(), envpPointers.data()) != 0)
            m_pid = 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    ~StartedScript()
    {
        if (m_pid <= 0)
            return;
        // The program and the X server run in sessions of their own: each is found and ended.
        ::kill(-m_pid, SIGKILL);
        for (const auto& process : descendantsOf(::getpid()))
            ::kill(process.pid, SIGKILL);
        // The script and what this process adopted as their subreaper.
        tandrel::test::waitUntil([] { return ::waitpid(-1, nullptr, WNOHANG) < 0; }, 10s);
    }

    StartedScript(const StartedScript&) = delete;
    StartedScript& operator=(const StartedScript&) = delete;

    pid_t pid() const { return m_pid; }
    // The wait status once it ended. What this process adopted is reaped meanwhile, as init would:
    // the script waits for a process group to empty, and a zombie would keep it.
    std::optional<int> ended()
    {
        int status = 0;
        for (pid_t reaped; (reaped = ::waitpid(-1, &status, WNOHANG)) > 0;)
            if (reaped == m_pid)
                m_status = status;
        return m_status;
    }

private:
    pid_t m_pid = 0;
    std::optional<int> m_status;
};

// When the request comes.
enum class Moment {
    // The program shows its first screen with everything started for it running.
    FirstScreen,
    // The emulator runs but does not answer yet, and the program has not started.
    EmulatorStart,
    // The program's process has just appeared, and is still loading.
    ProgramStart,
    // Held open by a stand-in: the program's process is still `setsid`, or `env`, and ignores
    // SIGINT as every background command of a script does at first.
    Setsid,
    Env,
    // Held open by a stand-in, in the install, configure or build step: its process and a child.
    Install,
    Configure,
    Build,
    // Held open by a stand-in X server that never names its display.
    XserverStart,
    // Held open by a stand-in sudo asking for the password.
    Password,
};

// Ctrl-Z to the whole group, as from a terminal, before the request.
enum class Suspend {
    None,
    // Then `fg`: SIGCONT to the script's group; the request comes once the run goes on.
    ThenResume,
    // The request comes while stopped, as a shell's `kill %1` sends it: SIGCONT follows it.
    RequestWhileStopped,
};

// The stand-in's name for the moment it holds; empty when none does.
const char* heldStage(Moment moment)
{
    switch (moment) {
    case Moment::Setsid:
        return "setsid";
    case Moment::Env:
        return "env";
    case Moment::Install:
        return "install";
    case Moment::Configure:
        return "configure";
    case Moment::Build:
        return "build";
    case Moment::XserverStart:
        return "xserver";
    case Moment::Password:
        return "password";
    default:
        return "";
    }
}

// Put first on the script's PATH under each name it stands in for; each call is noted in "calls".
// The call of the held moment (the first one only) says its pid and holds; every other call runs
// the real command. A held `setsid` or `env` goes on to the real one once the test opens the "go"
// pipe; a step holds with a child of its own, and the X server and sudo alone, until they are
// stopped. For a user who is not root, `id -u` says 1000 and sudo refuses every password; a package
// named in TANDREL_TEST_MISSING is not installed. TANDREL_TEST_SPLIT_DISPLAY makes the X server
// name its display in two writes half a second apart.
constexpr const char* kStandIn = R"(#!/bin/bash
name=${0##*/}
real=$(PATH=${PATH#"$TANDREL_TEST_HOLD_DIR/bin:"} command -v "$name")
echo "$name $*" >>"$TANDREL_TEST_HOLD_DIR/calls"
holds() {
  case "$TANDREL_TEST_HOLD:$name" in
    setsid:setsid | env:env) [[ " $* " == *" $TANDREL_TEST_PROGRAM "* ]] ;;
    install:dpkg-query | xserver:Xvfb) true ;;
    configure:cmake) [[ " $* " == *" -S "* ]] ;;
    build:cmake) [[ " $* " == *" --build "* ]] ;;
    password:sudo) [ "$1" = -v ] ;;
    *) false ;;
  esac
}
if ! holds "$@" || ! mkdir "$TANDREL_TEST_HOLD_DIR/held" 2>/dev/null; then
  case $name in
    id) if [ -n "$TANDREL_TEST_NOT_ROOT" ] && [ "$*" = -u ]; then echo 1000; exit 0; fi ;;
    sudo) echo "sudo: a password is required" >&2; exit 1 ;;
    dpkg-query) if [ -n "$TANDREL_TEST_MISSING" ]; then
                  "$real" "$@" | grep -v "^$TANDREL_TEST_MISSING "
                  exit 0
                fi ;;
    Xvfb) if [ -n "$TANDREL_TEST_SPLIT_DISPLAY" ]; then
            args=() previous=""
            for arg in "$@"; do
              if [ "$previous" = -displayfd ]; then arg=4; fi
              args+=("$arg") previous=$arg
            done
            exec "$real" "${args[@]}" 4> >(read -r number; printf %s "$number" >&3; sleep 0.5; echo >&3)
          fi ;;
  esac
  exec "$real" "$@"
fi
echo $$ >"$TANDREL_TEST_HOLD_DIR/held/pid.new"
mv "$TANDREL_TEST_HOLD_DIR/held/pid.new" "$TANDREL_TEST_HOLD_DIR/held/pid"
case $name in
  setsid | env) read -r _ <"$TANDREL_TEST_HOLD_DIR/go"; exec "$real" "$@" ;;
  Xvfb | sudo) exec sleep 600 ;;
  *) sleep 600 ;;
esac
)";

// How many of the stand-ins' calls, a line each, begin with `command`.
int callsOf(const std::string& calls, const std::string& command)
{
    std::istringstream lines(calls);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line == command || line.rfind(command + " ", 0) == 0;
    return count;
}

// SIGINT is among the signals the process ignores.
bool ignoresSigint(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// The kernel function the process is blocked in, as /proc names it; none when /proc does not say.
std::optional<std::string> waitChannel(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    if (!std::getline(in, name))
        return std::nullopt;
    return name;
}

// The script waits in `wait` for a child of its own, as it does for a step it has started and
// passes requests to. A kernel that names no function ("0" for a sleeping process) cannot tell.
bool waitsForAChild(pid_t script)
{
    const auto channel = waitChannel(script);
    if (!channel)
        return true;
    if (*channel == "0") {
        const auto process = readProcess(script);
        return process && process->state == 'S';
    }
    return channel->rfind("do_wait", 0) == 0 || channel->find("wait4") != std::string::npos;
}

// The held stand-in has said its pid and now holds as its moment means. It says its pid first and
// holds after: a step's process then starts its `sleep`, while the script waits for the step; the
// X server and sudo become their `sleep`; `setsid` and `env` read the "go" pipe at once.
bool holding(Moment moment, pid_t held, pid_t script)
{
    const auto process = readProcess(held);
    if (!process)
        return false;
    switch (moment) {
    case Moment::Install:
    case Moment::Configure:
    case Moment::Build:
        return anyNamed(descendantsOf(held), "sleep") && waitsForAChild(script);
    case Moment::XserverStart:
    case Moment::Password:
        return process->name == "sleep";
    default:
        return true;
    }
}

struct StopCase {
    const char* name;
    int signal;
    int exitCode;
    bool authEmulator;
    // As Ctrl-C in a terminal: the whole foreground group hears it, not the script alone.
    bool wholeGroup = false;
    // A second request this long after the first (a user pressing Ctrl-C again); none when zero.
    std::chrono::milliseconds secondAfter{0};
    Moment moment = Moment::FirstScreen;
    // A second request while the script removes the X server's folder, made large for it.
    bool secondWhileRemoving = false;
    // The script sees a user who is not root; a package it finds missing, if any.
    bool notRoot = false;
    const char* missing = "";
    // What the run says as it ends; with no request (signal 0) it ends by itself.
    const char* says = "";
    Suspend suspend = Suspend::None;
    bool splitDisplay = false;
};

// A held moment is let go only by the request: the script's own 30 s wait for the X server's
// display must not be what ends it.
constexpr auto kHeldEndLimit = 20s;

const StopCase kCases[] = {
    {"SIGTERM, emulator started", SIGTERM, 143, true},
    {"SIGINT, emulator started", SIGINT, 130, true},
    // Nothing but the X server beside the program: the script used to hand itself over to it.
    {"SIGTERM, no emulator", SIGTERM, 143, false},
    {"Ctrl-C, emulator started", SIGINT, 130, true, true},
    // The second request comes while the program ends, or while the script stops what it started.
    {"SIGTERM twice, half a second apart", SIGTERM, 143, true, false, 500ms},
    {"SIGTERM twice, two seconds apart", SIGTERM, 143, true, false, 2s},
    {"Ctrl-C twice, half a second apart", SIGINT, 130, true, true, 500ms},
    {"Ctrl-C twice, two seconds apart", SIGINT, 130, true, true, 2s},
    {"SIGTERM while the emulator starts", SIGTERM, 143, true, false, {}, Moment::EmulatorStart},
    {"Ctrl-C while the emulator starts", SIGINT, 130, true, true, {}, Moment::EmulatorStart},
    // The program still loads and has not taken requests over: the signal's own action ends it.
    {"SIGINT the moment the program starts", SIGINT, 130, true, false, {}, Moment::ProgramStart},
    // The terminal's second Ctrl-C also reaches the command the script's clean-up runs.
    {"Ctrl-C again while the X server's folder is removed", SIGINT, 130, true, true, {}, Moment::FirstScreen, true},
    // The program's process still ignores SIGINT: passed on as SIGINT, the request was lost.
    {"SIGINT while the program is still setsid", SIGINT, 130, false, false, {}, Moment::Setsid},
    {"SIGINT while the program is still env", SIGINT, 130, false, false, {}, Moment::Env},
    {"SIGHUP while the program is still env", SIGHUP, 129, false, false, {}, Moment::Env},
    // A request to the script alone used to wait for the step to end; a terminal's Ctrl-C no
    // longer reaches a step, which runs in a group of its own, but through the script.
    {"SIGTERM to the script while it installs", SIGTERM, 143, false, false, {}, Moment::Install},
    {"SIGINT to the script while it configures", SIGINT, 130, false, false, {}, Moment::Configure},
    {"SIGTERM to the script while it builds", SIGTERM, 143, false, false, {}, Moment::Build},
    {"Ctrl-C while it builds", SIGINT, 130, false, true, {}, Moment::Build},
    {"SIGTERM while the X server has not named its display", SIGTERM, 143, false, false, {}, Moment::XserverStart},
    {.name = "SIGTERM while the X server names its display in two writes", .signal = SIGTERM, .exitCode = 143,
     .splitDisplay = true},
    // Ctrl-Z stops the step, which has a group of its own, with the script.
    {.name = "Ctrl-Z while it builds, then fg", .signal = SIGTERM, .exitCode = 143, .moment = Moment::Build,
     .suspend = Suspend::ThenResume},
    {.name = "SIGTERM while Ctrl-Z has stopped the build", .signal = SIGTERM, .exitCode = 143, .moment = Moment::Build,
     .suspend = Suspend::RequestWhileStopped},
    // A user who is not root: the package check is a step, and asks for nothing; the password is
    // asked once, in the foreground, only when a package is missing, and a refusal ends the run.
    {.name = "SIGTERM during the package check, not root", .signal = SIGTERM, .exitCode = 143,
     .moment = Moment::Install, .notRoot = true},
    {.name = "Ctrl-C during the package check, not root", .signal = SIGINT, .exitCode = 130, .wholeGroup = true,
     .moment = Moment::Install, .notRoot = true},
    {.name = "Ctrl-C at the password prompt", .signal = SIGINT, .exitCode = 130, .wholeGroup = true,
     .moment = Moment::Password, .notRoot = true, .missing = "xdotool",
     .says = "Install them with: sudo apt-get install --no-install-recommends xdotool"},
    {.name = "SIGTERM to the script at the password prompt", .signal = SIGTERM, .exitCode = 143,
     .moment = Moment::Password, .notRoot = true, .missing = "xdotool",
     .says = "Install them with: sudo apt-get install --no-install-recommends xdotool"},
    {.name = "The password refused", .signal = 0, .exitCode = 1, .notRoot = true, .missing = "xdotool",
     .says = "Install them with: sudo apt-get install --no-install-recommends xdotool"},
};

void PrintTo(const StopCase& stopCase, std::ostream* out) { *out << stopCase.name; }

// gtest names a case by letters, digits and underscores only.
std::string caseName(const testing::TestParamInfo<StopCase>& info)
{
    std::string name = info.param.name;
    for (char& letter : name)
        if (!std::isalnum(static_cast<unsigned char>(letter)))
            letter = '_';
    return name;
}

// Enough files that removing them takes a while.
void fillFolder(const std::string& folder)
{
    const std::string filler = folder + "/filler";
    std::filesystem::create_directory(filler);
    for (int file = 0; file < 60000; ++file)
        std::ofstream(filler + "/" + std::to_string(file));
}

// The folders the script and the emulator make for themselves in the temporary folder.
std::vector<std::string> foldersMadeIn(const std::string& temporary)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tandrel-xvfb.", 0) == 0 || name.rfind("tandrel-authemulator.", 0) == 0 ||
            name.rfind("tandrel-run.", 0) == 0)
            found.push_back(name);
    }
    return found;
}

// Start-up builds nothing, but the emulator's release for Node.js 18 starts slowly on a busy machine.
constexpr auto kStartLimit = 300s;
// The program's exit path sends what it gathered (a few seconds at most); the emulator and the X
// server then end at once.
constexpr auto kEndLimit = 60s;

class RunScript : public testing::TestWithParam<StopCase> {
protected:
    static void SetUpTestSuite()
    {
        // The emulator outlives its starter: adopted here, it stays in the tree this test walks.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void runCase(const StopCase& stopCase)
    {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        auto environment = QProcessEnvironment::systemEnvironment();
        tandrel::test::usePrivateHome(home.path(), environment);
        // A temporary folder of this case's own: what is left in it was left by this run.
        const std::string temporary = home.path().toStdString() + "/tmp";
        std::filesystem::create_directory(temporary);
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temporary));
        // As on a machine without a display, and with nothing of the test's own shell that would
        // change what the script starts.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "TANDREL_NO_DAWSIM",
                                 "TANDREL_PTSL_ADDRESS", "TANDREL_DAWSIM_CONTROL", "TANDREL_NO_AUTH_EMULATOR",
                                 "TANDREL_AUTH_EMULATOR_HOST", "TANDREL_FIREBASE_API_KEY", "TANDREL_FIREBASE_DEV_API_KEY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("TANDREL_BUILD_DIR"), QStringLiteral(TANDREL_BUILD_DIR));
        environment.insert(QStringLiteral("TANDREL_TRACE_ROUTES"), QStringLiteral("1"));
        // No STUN server, loopback candidates only.
        environment.insert(QStringLiteral("TANDREL_STUN_SERVER"), QString());
        environment.insert(QStringLiteral("TANDREL_ICE_LOCAL_ADDRESS"), QStringLiteral("127.0.0.1"));

        // The stand-ins, first on the PATH, and the pipe that lets a held `setsid` or `env` go on.
        const std::string holdDir = home.path().toStdString() + "/hold";
        const std::string stage = heldStage(stopCase.moment);
        if (!stage.empty() || stopCase.notRoot || stopCase.splitDisplay) {
            std::filesystem::create_directories(holdDir + "/bin");
            for (const char* name : {"setsid", "env", "dpkg-query", "cmake", "Xvfb", "id", "sudo"}) {
                const std::string path = holdDir + "/bin/" + name;
                std::ofstream(path) << kStandIn;
                std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            }
            ASSERT_EQ(::mkfifo((holdDir + "/go").c_str(), 0600), 0);
            environment.insert(QStringLiteral("PATH"),
                               QString::fromStdString(holdDir + "/bin:") + environment.value(QStringLiteral("PATH")));
            environment.insert(QStringLiteral("TANDREL_TEST_HOLD"), QString::fromStdString(stage));
            environment.insert(QStringLiteral("TANDREL_TEST_HOLD_DIR"), QString::fromStdString(holdDir));
            environment.insert(QStringLiteral("TANDREL_TEST_PROGRAM"), QStringLiteral(TANDREL_BUILD_DIR "/bin/tandrel"));
            environment.insert(QStringLiteral("TANDREL_TEST_NOT_ROOT"), stopCase.notRoot ? QStringLiteral("1") : QString());
            environment.insert(QStringLiteral("TANDREL_TEST_MISSING"), QString::fromLatin1(stopCase.missing));
            environment.insert(QStringLiteral("TANDREL_TEST_SPLIT_DISPLAY"),
                               stopCase.splitDisplay ? QStringLiteral("1") : QString());
        }
        const auto calls = [&] { return readFile(holdDir + "/calls"); };
        const auto heldPid = [&]() -> pid_t {
            const std::string text = readFile(holdDir + "/held/pid");
            return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
        };

        const std::string source = tandrel::test::sourceDir();
        const std::string output = home.path().toStdString() + "/run.log";
        // However the run ended: it said what it should (a run stopped at the password prompt too
        // names what it was to install, and how); for a user who is not root nothing was installed,
        // the password was asked once when a package is missing, and sudo not at all otherwise.
        const auto expectSaidAndAsked = [&] {
            const std::string printed = readFile(output);
            EXPECT_NE(printed.find(stopCase.says), std::string::npos) << printed;
            if (!stopCase.notRoot)
                return;
            const std::string called = calls();
            EXPECT_EQ(called.find("apt-get"), std::string::npos) << called;
            EXPECT_EQ(callsOf(called, "sudo -v"), *stopCase.missing ? 1 : 0) << called;
            if (!*stopCase.missing) {
                EXPECT_EQ(callsOf(called, "sudo"), 0) << called;
            }
        };
        std::vector<std::string> arguments;
        if (!stopCase.authEmulator)
            arguments.emplace_back("--no-auth-emulator");
        StartedScript script(source + "/scripts/run.sh", arguments, environment, source, output);
        ASSERT_GT(script.pid(), 0) << "the script did not start";

        if (stopCase.signal == 0) {
            ASSERT_TRUE(tandrel::test::waitUntil([&] { return script.ended().has_value(); }, kEndLimit))
                << "the script still runs; its output:\n" << lastLines(readFile(output));
            const std::string printed = readFile(output);
            EXPECT_TRUE(WIFEXITED(*script.ended()) && WEXITSTATUS(*script.ended()) == stopCase.exitCode)
                << "wait status " << *script.ended() << "; its output:\n" << printed;
            EXPECT_NE(printed.find(stopCase.missing), std::string::npos) << printed;
            expectSaidAndAsked();
            EXPECT_TRUE(descendantsOf(::getpid()).empty())
                << "still running: " << testing::PrintToString(namesOf(descendantsOf(::getpid())));
            EXPECT_TRUE(foldersMadeIn(temporary).empty()) << testing::PrintToString(foldersMadeIn(temporary));
            return;
        }

        std::set<std::string> wanted{"tandrel", "dawsim", "Xvfb"};
        if (stopCase.moment == Moment::EmulatorStart)
            wanted = {};
        if (stopCase.moment == Moment::ProgramStart)
            wanted = {"tandrel", "Xvfb"};
        if (!stage.empty())
            wanted = {};
        if (stopCase.authEmulator)
            wanted.insert("node");
        std::set<std::string> seen;
        const auto reached = [&](const std::string& printed) {
            if (stopCase.moment == Moment::EmulatorStart)
                return !foldersMadeIn(temporary).empty() && !seen.count("tandrel");
            if (stopCase.moment == Moment::ProgramStart)
                return true;
            if (!stage.empty()) {
                const pid_t held = heldPid();
                return held > 0 && holding(stopCase.moment, held, script.pid());
            }
            return printed.find("ROUTE ") != std::string::npos;
        };
        const bool started = tandrel::test::waitUntil(
            [&] {
                const std::string printed = readFile(output);
                if (script.ended() || printed.find("the auth emulator did not start") != std::string::npos)
                    return true;
                seen = namesOf(descendantsOf(::getpid()));
                const bool all = std::includes(seen.begin(), seen.end(), wanted.begin(), wanted.end());
                return all && reached(printed);
            },
            kStartLimit);
        ASSERT_TRUE(started && !script.ended() && std::includes(seen.begin(), seen.end(), wanted.begin(), wanted.end()))
            << "the moment of the request with " << testing::PrintToString(wanted) << " running was not reached; seen "
            << testing::PrintToString(seen) << "; the script's output:\n"
            << lastLines(readFile(output));
        if (stopCase.moment == Moment::EmulatorStart) {
            ASSERT_EQ(readFile(output).find("Sign-in goes to the local auth emulator"), std::string::npos)
                << "the emulator was ready before the request";
        }
        if (stopCase.moment == Moment::Setsid || stopCase.moment == Moment::Env) {
            ASSERT_TRUE(ignoresSigint(heldPid())) << "the held " << stage << " does not ignore SIGINT";
        }

        if (stopCase.secondWhileRemoving) {
            for (const auto& folder : foldersMadeIn(temporary))
                if (folder.rfind("tandrel-xvfb.", 0) == 0)
                    fillFolder(temporary + "/" + folder);
        }

        if (stopCase.suspend != Suspend::None) {
            // The script and the whole step stop, and go on together.
            const auto held = readProcess(heldPid());
            ASSERT_TRUE(held);
            const auto stateOf = [](const ProcessInfo& process) {
                const auto now = readProcess(process.pid);
                return now && now->start == process.start ? now->state : '?';
            };
            // Looked at anew each time, so a process the step starts late is seen too.
            std::vector<ProcessInfo> step;
            const auto all = [&](auto&& test) {
                step = descendantsOf(held->pid);
                step.push_back(*held);
                const auto now = readProcess(script.pid());
                return now && test(now->state) && step.size() >= 2 &&
                       std::all_of(step.begin(), step.end(), [&](const auto& process) { return test(stateOf(process)); });
            };
            const auto states = [&] {
                std::ostringstream out;
                for (const auto& process : step)
                    out << process.name << ": " << stateOf(process) << " ";
                return out.str();
            };
            ASSERT_EQ(::kill(-script.pid(), SIGTSTP), 0);
            EXPECT_TRUE(tandrel::test::waitUntil([&] { return all([](char state) { return state == 'T'; }); }, 10s))
                << "not all stopped: " << states();
            if (stopCase.suspend == Suspend::ThenResume) {
                ASSERT_EQ(::kill(-script.pid(), SIGCONT), 0);
                EXPECT_TRUE(tandrel::test::waitUntil(
                    [&] { return all([](char state) { return state == 'S' || state == 'R'; }); }, 10s))
                    << "not all going on: " << states();
            }
        }

        // The tree as it stands, then the request.
        const auto before = descendantsOf(::getpid());
        const pid_t addressee = stopCase.wholeGroup ? -script.pid() : script.pid();
        ASSERT_EQ(::kill(addressee, stopCase.signal), 0);
        if (stopCase.suspend == Suspend::RequestWhileStopped) {
            ASSERT_EQ(::kill(-script.pid(), SIGCONT), 0);
        }
        if (stopCase.secondAfter.count() > 0) {
            std::this_thread::sleep_for(stopCase.secondAfter);
            if (!script.ended())
                ::kill(addressee, stopCase.signal);
        }
        if (stopCase.secondWhileRemoving) {
            const bool removing = tandrel::test::waitUntil(
                [&] { return script.ended() || anyNamed(descendantsOf(script.pid()), "rm"); }, kEndLimit);
            ASSERT_TRUE(removing && !script.ended()) << "the removal was not seen; the script's output:\n"
                                                     << lastLines(readFile(output));
            ::kill(addressee, stopCase.signal);
        }
        // A held `setsid` or `env` that outlived the request goes on, as it would have a moment
        // later: the program then starts, and only the request passed on can still end it.
        if (!stage.empty()) {
            std::this_thread::sleep_for(500ms);
            if (const int go = ::open((holdDir + "/go").c_str(), O_WRONLY | O_NONBLOCK); go >= 0) {
                [[maybe_unused]] const auto written = ::write(go, "go\n", 3);
                ::close(go);
            }
        }
        const auto endLimit = stage.empty() ? 2 * kEndLimit : kHeldEndLimit;

        // Which round of looking first found each one ended: the order they ended in.
        std::map<pid_t, int> endedInRound;
        int round = 0;
        const bool allEnded = tandrel::test::waitUntil(
            [&] {
                ++round;
                for (const auto& process : before)
                    if (!endedInRound.count(process.pid) && !stillRunning(process))
                        endedInRound[process.pid] = round;
                return script.ended() && endedInRound.size() == before.size();
            },
            endLimit);
        const std::string printed = lastLines(readFile(output));
        std::ostringstream left;
        for (const auto& process : descendantsOf(::getpid()))
            left << process.name << " (" << process.pid << ", child of " << process.parent << ") ";
        ASSERT_TRUE(script.ended()) << "the script still runs with " << left.str() << "; its output:\n" << printed;
        const int status = *script.ended();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == stopCase.exitCode)
            << "wait status " << status << "; the script's output:\n"
            << printed;
        left.str({});
        for (const auto& process : before)
            if (!endedInRound.count(process.pid))
                left << process.name << " (" << process.pid << ") ";
        EXPECT_TRUE(allEnded) << "still running: " << left.str() << "; the script's output:\n" << printed;

        // Nor anything started after the request, nor a folder made for what was started.
        EXPECT_TRUE(descendantsOf(::getpid()).empty())
            << "still running: " << testing::PrintToString(namesOf(descendantsOf(::getpid())));
        EXPECT_TRUE(foldersMadeIn(temporary).empty())
            << "left behind: " << testing::PrintToString(foldersMadeIn(temporary)) << "; the script's output:\n"
            << printed;
        expectSaidAndAsked();
        if (stopCase.secondWhileRemoving) {
            // Nor was a wait of the clean-up cut short.
            EXPECT_EQ(readFile(output).find("killing it"), std::string::npos) << printed;
        }

        if (stopCase.moment != Moment::FirstScreen)
            return;
        // The program still had its display while it ended.
        const auto roundOf = [&](const std::string& name) {
            int latest = 0;
            for (const auto& process : before)
                if (process.name == name)
                    latest = std::max(latest, endedInRound.count(process.pid) ? endedInRound[process.pid] : round + 1);
            return latest;
        };
        EXPECT_GE(roundOf("Xvfb"), roundOf("tandrel")) << "the X server ended before the program";
        EXPECT_EQ(readFile(output).find("X11 connection broke"), std::string::npos) << printed;
        // One request: the program stopped its simulator itself. A second one ends the program at
        // once, and the simulator with it when it sees its input close.
        if (stopCase.secondAfter.count() == 0) {
            EXPECT_LE(roundOf("dawsim"), roundOf("tandrel")) << "the simulator outlived the program";
        }
    }
};

TEST_P(RunScript, AStopRequestToTheScriptEndsTheProgramAndThenEverythingStartedForIt)
{
    if (std::string(TANDREL_BUILD_TYPE) != "RelWithDebInfo")
        GTEST_SKIP() << "the script configures its build folder as RelWithDebInfo; this one is \""
                     << TANDREL_BUILD_TYPE << "\" and would be built anew";
    runCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, RunScript, testing::ValuesIn(kCases), caseName);

} // namespace
