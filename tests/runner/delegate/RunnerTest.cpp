/*
 * Tests the runner's parts. They cover the generated plug-in registrant's sixteen roles in order,
 * and RunnerOptions choosing whether to start the DAW simulator from --no-dawsim,
 * TANDREL_NO_DAWSIM and TANDREL_PTSL_ADDRESS while trimming argv. DawSimulatorSidecar is launched
 * against the built dawsim and against programs that fail, checking what it exports to the
 * environment and what it restores. The software scene-graph choice is tested too. Whole runs of
 * the runner child program are started as separate processes; their "KEY value" lines are parsed,
 * and after exit a TCP connect to the reported simulator port must fail, proving the simulator
 * stopped with the program.
 */
#include "DawSimulatorSidecar.h"
#include "GeneratedPluginRegistrant.h"
#include "RunnerOptions.h"
#include "SceneGraphChoice.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

using namespace tandrel::runner;

TEST(RegisterGeneratedPlugins, RegistersTheSixteenRolesInTheirOrder)
{
    PluginRegistry registry;
    RegisterGeneratedPlugins(registry);

    const std::vector<std::string> roles = {
        "audio session configuration",
        "device information",
        "file and folder picker",
        "Firebase Analytics",
        "Firebase Authentication",
        "Firebase initialisation (core)",
        "WebRTC (peer connection, microphone capture, device lists)",
        "Google Sign-In",
        "package information",
        "standard folder paths",
        "display information",
        "crash-report service (Sentry)",
        "key-value preferences store",
        "SQLite library provider",
        "URL launcher",
        "window management",
    };
    // ASSERT rather than EXPECT: the loop indexes registrations() by the roles list and would read
    // past the end if the sizes differed.
    ASSERT_EQ(registry.registrations().size(), roles.size());
    std::map<std::string, int> keys;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const auto& registration = registry.registrations()[i];
        EXPECT_EQ(registration.role, roles[i]) << i;
        EXPECT_FALSE(registration.service.empty()) << roles[i];
        // Counting keys: a map as large as the roles list means no two registrations share a key.
        ++keys[registration.key];
    }
    EXPECT_EQ(keys.size(), roles.size()); // one registrar per plug-in
    // Index 13 is "SQLite library provider" in the list above.
    EXPECT_TRUE(registry.registrations()[13].noOp); // the SQLite provider only takes its registrar
}

namespace {

struct OptionsCase {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool startsSimulator;
    std::vector<std::string> remaining;
};

// As a shell line: the environment, then the arguments.
void PrintTo(const OptionsCase& c, std::ostream* out)
{
    // For example: "TANDREL_NO_DAWSIM=1 tandrel".
    for (const auto& [name, value] : c.env)
        *out << name << "=" << value << " ";
    for (std::size_t i = 0; i < c.args.size(); ++i)
        *out << (i ? " " : "") << c.args[i];
}

class RunnerOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

} // namespace

TEST_P(RunnerOptionsTest, FlagAndEnvironmentChooseTheSimulator)
{
    const auto& c = GetParam();
    // argv holds pointers into storage, which must outlive the call.
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    for (auto& arg : storage)
        argv.push_back(arg.data());
    // Null-terminated like a real argv; after parsing, the null must sit at the new end.
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    const auto options = RunnerOptions::fromCommandLine(argc, argv.data(), [&c](const char* name) {
        const auto it = c.env.find(name);
        return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    EXPECT_EQ(options.startDawSimulator, c.startsSimulator);
    // argc is read again after the call: for {"tandrel", "-platform", "offscreen", "--no-dawsim"},
    // 4 becomes 3 and the Qt options stay.
    std::vector<std::string> remaining(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(remaining, c.remaining);
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
}

// TANDREL_NO_DAWSIM turns the simulator off only when it is "1"; "0" and the empty string leave it
// on.
INSTANTIATE_TEST_SUITE_P(
    Starts, RunnerOptionsTest,
    ::testing::Values(OptionsCase{{"tandrel"}, {}, true, {"tandrel"}},
                      OptionsCase{{"tandrel", "--no-dawsim"}, {}, false, {"tandrel"}},
                      OptionsCase{{"tandrel", "-platform", "offscreen", "--no-dawsim"}, {}, false, {"tandrel", "-platform", "offscreen"}},
                      OptionsCase{{"tandrel"}, {{"TANDREL_NO_DAWSIM", "1"}}, false, {"tandrel"}},
                      OptionsCase{{"tandrel"}, {{"TANDREL_NO_DAWSIM", "0"}}, true, {"tandrel"}},
                      OptionsCase{{"tandrel"}, {{"TANDREL_NO_DAWSIM", ""}}, true, {"tandrel"}},
                      // A DAW the caller already runs is used as it stands.
                      OptionsCase{{"tandrel"}, {{"TANDREL_PTSL_ADDRESS", "127.0.0.1:31416"}}, false, {"tandrel"}}));

namespace {

// The simulator's variables as a test found them, put back when it ends.
struct SavedSimulatorEnvironment {
    tandrel::test::ScopedEnvironment address{"TANDREL_PTSL_ADDRESS"};
    tandrel::test::ScopedEnvironment control{"TANDREL_DAWSIM_CONTROL"};
    // PATH is saved too, since a launch prepends binDir + "/fakebin:" to it.
    tandrel::test::ScopedEnvironment path{"PATH"};
};
// Launches the built simulator as the program does; `up` hears whether it came up.
::testing::AssertionResult launchTheSimulator(DawSimulatorSidecar& simulator, std::optional<bool>& up)
{
    // A false return, with problem filled in, means the program did not start; otherwise `up` is
    // set later, from the event loop, once the simulator listens or gives up.
    std::string problem;
    if (!simulator.launch(tandrel::test::binDir() + "/dawsim", std::chrono::seconds(10),
                          [&up](bool ok, const std::string&) { up = ok; }, &problem))
        return ::testing::AssertionFailure() << problem;
    return ::testing::AssertionSuccess();
}

// The simulator's address and the script stand-in are in the environment, and it answers there.
void expectExportedAndListening(const DawSimulatorSidecar& simulator)
{
    EXPECT_EQ(qgetenv("TANDREL_PTSL_ADDRESS").toStdString(), simulator.address());
    EXPECT_EQ(qgetenv("TANDREL_DAWSIM_CONTROL").toStdString(), simulator.address());
    EXPECT_TRUE(qgetenv("PATH").startsWith(QByteArray::fromStdString(tandrel::test::binDir() + "/fakebin:")));
    QTcpSocket socket;
    // port() is optional: callers assert it before this is reached.
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(*simulator.port()));
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.abort();
}

} // namespace

TEST(DawSimulatorSidecar, StartsOnAFreePortExportsItAndStops)
{
    SavedSimulatorEnvironment saved;
    DawSimulatorSidecar simulator;
    std::optional<bool> up;
    ASSERT_TRUE(launchTheSimulator(simulator, up));
    ASSERT_TRUE(tandrel::test::waitUntil([&up] { return up.has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(*up);
    ASSERT_TRUE(simulator.port());
    expectExportedAndListening(simulator);

    simulator.stop();
    EXPECT_FALSE(simulator.running());
    QTcpSocket after;
    after.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(std::stoi(qgetenv("TANDREL_PTSL_ADDRESS").mid(10).toStdString())));
    EXPECT_FALSE(after.waitForConnected(5000));
}

TEST(DawSimulatorSidecar, LaunchExportsTheAddressAtOnceAndReportsWhenTheSimulatorListens)
{
    SavedSimulatorEnvironment saved;
    DawSimulatorSidecar simulator;
    std::optional<bool> up;
    ASSERT_TRUE(launchTheSimulator(simulator, up));
    // Nothing waited for the simulator: the address is known before it has answered.
    ASSERT_TRUE(simulator.port());
    // launch returned without waiting, so the callback cannot have run yet.
    EXPECT_FALSE(up.has_value());
    EXPECT_EQ(qgetenv("TANDREL_PTSL_ADDRESS").toStdString(), simulator.address());

    ASSERT_TRUE(tandrel::test::waitUntil([&up] { return up.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(*up);
    expectExportedAndListening(simulator);

    simulator.stop();
    EXPECT_FALSE(simulator.running());
}

TEST(DawSimulatorSidecar, ALaunchThatNeverListensGivesUpAndPutsTheEnvironmentBack)
{
    SavedSimulatorEnvironment saved;
    // Known starting values, so the test can check that failure restores exactly these: address
    // kept, control still unset, PATH unchanged.
    qputenv("TANDREL_PTSL_ADDRESS", "127.0.0.1:31416");
    qunsetenv("TANDREL_DAWSIM_CONTROL");
    const QByteArray path = qgetenv("PATH");
    DawSimulatorSidecar simulator;
    std::optional<bool> up;
    std::string why;
    // A program that ends at once without naming a port, as a simulator whose port was taken.
    ASSERT_TRUE(simulator.launch("/bin/true", std::chrono::seconds(10),
                                 [&](bool ok, const std::string& problem) {
                                     up = ok;
                                     why = problem;
                                 }));
    ASSERT_TRUE(tandrel::test::waitUntil([&up] { return up.has_value(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(*up);
    EXPECT_EQ(why, "the simulator did not come up");
    EXPECT_FALSE(simulator.running());
    EXPECT_FALSE(simulator.port());
    EXPECT_EQ(qgetenv("TANDREL_PTSL_ADDRESS"), "127.0.0.1:31416");
    EXPECT_FALSE(qEnvironmentVariableIsSet("TANDREL_DAWSIM_CONTROL"));
    EXPECT_EQ(qgetenv("PATH"), path);
}

TEST(DawSimulatorSidecar, LaunchingAMissingProgramChangesNothing)
{
    SavedSimulatorEnvironment saved;
    qunsetenv("TANDREL_PTSL_ADDRESS");
    DawSimulatorSidecar simulator;
    bool heard = false;
    std::string problem;
    // A program that cannot start fails at once: false, a problem text, no port and no exported
    // address, and the callback is never called, even after pending events run.
    EXPECT_FALSE(simulator.launch("/nonexistent/dawsim", std::chrono::seconds(2),
                                  [&heard](bool, const std::string&) { heard = true; }, &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(simulator.running());
    EXPECT_FALSE(simulator.port());
    EXPECT_FALSE(qEnvironmentVariableIsSet("TANDREL_PTSL_ADDRESS"));
    tandrel::test::processEvents();
    EXPECT_FALSE(heard);
}

TEST(SceneGraphChoice, SoftwareOnlyWhereOpenGlWouldRunOnTheProcessor)
{
    struct Case {
        const char* name;
        GraphicsFacts facts;
        bool software;
    };
    // Software only on X when direct rendering is missing or software GL is forced; a backend the
    // user chose wins, and off X the answer is always hardware.
    const Case cases[] = {
        {"X server without direct rendering (Xvfb)", {.x11 = true}, true},
        {"X server with a graphics driver", {.x11 = true, .directRendering = true}, false},
        {"Mesa told to rasterise in software", {.x11 = true, .directRendering = true, .softwareGlForced = true}, true},
        {"the user chose a backend", {.x11 = true, .backendChosen = true}, false},
        {"not on X (Wayland, offscreen)", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prefersSoftwareSceneGraph(c.facts), c.software) << c.name;
}

namespace {

// The defaults (-1, CrashExit) are what a child that never started or timed out reports, so the
// status assertions fail for it.
struct ChildRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    std::map<std::string, std::string> report; // "KEY value" lines
};

ChildRun runChild(const QStringList& args)
{
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Offscreen, and without the variables that would stop the child starting its own simulator,
    // so only an argument such as --no-dawsim does.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("TANDREL_PTSL_ADDRESS"));
    environment.remove(QStringLiteral("TANDREL_NO_DAWSIM"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(RUNNER_CHILD_PROGRAM), args);
    ChildRun run;
    // On a timeout the child is killed and reaped so no process outlives the test.
    if (!child.waitForStarted() || !child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.exitCode = child.exitCode();
    run.status = child.exitStatus();
    // A line with no space, or one starting with a space, is skipped; a key seen twice keeps its
    // last value.
    for (const auto& line : child.readAllStandardOutput().split('\n')) {
        const auto space = line.indexOf(' ');
        if (space > 0)
            run.report[line.left(space).toStdString()] = line.mid(space + 1).toStdString();
    }
    return run;
}

} // namespace

TEST(Runner, ClosingTheMainWindowEndsTheProgramWithZeroAndStopsTheSimulator)
{
    const ChildRun run = runChild({});
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.report.count("WINDOW"), 1u); // the main window was found and woken
    // The same sixteen registrations the registrant test counts.
    EXPECT_EQ(run.report.at("PLUGINS"), "16");
    EXPECT_EQ(run.report.at("KEPT"), "yes");
    ASSERT_EQ(run.report.count("SIMULATOR"), 1u);
    const int port = std::stoi(run.report.at("SIMULATOR").substr(10));
    QTcpSocket after;
    after.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    EXPECT_FALSE(after.waitForConnected(5000)); // stopped with the program
}

TEST(Runner, StopRequestEndsTheProgramWithZeroAndStopsTheSimulator)
{
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("TANDREL_PTSL_ADDRESS"));
    child.setProcessEnvironment(environment);
    // --stay keeps the window open, so only the signal can end the run.
    child.start(QStringLiteral(RUNNER_CHILD_PROGRAM), {QStringLiteral("--stay")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(tandrel::test::waitUntil(
        [&] {
            // Output arrives in pieces, so it is gathered across polls until the report shows.
            out += child.readAllStandardOutput();
            return out.contains("PLUGINS");
        },
        std::chrono::seconds(60)));
    const auto at = out.indexOf("SIMULATOR 127.0.0.1:");
    ASSERT_GE(at, 0) << out.toStdString();
    const int port = out.mid(at + 20, out.indexOf('\n', at) - at - 20).toInt();

    child.terminate(); // SIGTERM, as a service manager or Ctrl-C would stop it
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    QTcpSocket after;
    after.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    EXPECT_FALSE(after.waitForConnected(5000));
}

TEST(Runner, WithoutTheSimulatorWhenAskedTo)
{
    // With the flag, the child prints no SIMULATOR line because none was started.
    const ChildRun run = runChild({QStringLiteral("--no-dawsim")});
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.report.count("SIMULATOR"), 0u);
}
