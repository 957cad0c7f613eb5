// The AppleScript road of the runner: our asset files run by the osascript stand-in, which asks
// the DAW simulator what to print and how to exit.

#include "protools/runner/ProToolsCommandRunner.h"

#include "core/assets/AssetBundleImpl.h"
#include "dawsim/DawSimProcess.h"
#include "FakePtsl.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tandrel;
using namespace std::chrono_literals;
using dawsim::DawSimProcess;
using dawsim::ScriptAnswer;

// Replaces PATH for its lifetime and restores the previous value on destruction. An unset PATH
// comes back as the empty string, not unset.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path)
    {
        const char* old = std::getenv("PATH");
        m_old = old ? old : "";
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

class RunnerScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_path = std::make_unique<ScopedPath>(test::binDir() + "/fakebin:" + std::getenv("PATH"));
        ProToolsCommandRunner::setAssetBundle(std::make_shared<AssetBundleImpl>(test::binDir() + "/assets"));
    }
    static void TearDownTestSuite()
    {
        // The bundle is cleared before PATH is restored, the reverse of setup.
        ProToolsCommandRunner::setAssetBundle(nullptr);
        s_path.reset();
    }

    void SetUp() override
    {
        // A fresh simulator per test keeps script logs and injected answers from leaking between
        // tests.
        sim = std::make_unique<DawSimProcess>();
        sim->exportAddress();
    }
    // Only the timeout test changes timings, but resetting after every test keeps the defaults for
    // the rest.
    void TearDown() override { ProToolsCommandRunner::setTimings({}); }

    // Runs a bundled script by asset file name and records every progress value in `progress`.
    CommandResult<std::string> runScript(const std::string& file, std::vector<std::string> args = {})
    {
        return test::run(ProToolsCommandRunner::runAppleScriptCommand(
            std::move(args), [this](double p) { progress.push_back(p); }, file));
    }

    std::unique_ptr<DawSimProcess> sim;
    std::vector<double> progress;
    static inline std::unique_ptr<ScopedPath> s_path;
};

TEST_F(RunnerScriptTest, AScriptWithoutArgumentsGetsNoneAndItsOutputIsTrimmed)
{
    test::LogCapture log;
    // ScriptAnswer holds the exit code, standard output, standard error and a delay; here the
    // output has spaces and a newline around the text.
    sim->injectScript("GetEngine", {ScriptAnswer{0, "  Pro Tools Aggregate I/O \n", "", 0}});

    const auto result = runScript("GetEngine.applescript");

    ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
    EXPECT_EQ(result.result(), "Pro Tools Aggregate I/O");
    // A script run reports 0.1 when it starts and 1.0 on success.
    EXPECT_EQ(progress, (std::vector<double>{0.1, 1.0}));
    const auto runs = sim->scriptLog();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, "GetEngine");
    EXPECT_TRUE(runs[0].args.empty());
    // The log names the asset by its bundle path, and the " with args" suffix is left out when
    // there are no arguments.
    EXPECT_EQ(log.countLinesStartingWith(
                  "Executing AppleScript: packages/daw/assets/scripts/protools/mac/GetEngine.applescript"),
              1);
    EXPECT_FALSE(log.contains("with args"));
    EXPECT_EQ(log.countLinesStartingWith("Script Exit code: 0"), 1);
}

TEST_F(RunnerScriptTest, ArgumentsArriveExactlyAsGiven)
{
    // The lists cover quotes and shell syntax, control characters and backslashes, option-like
    // leading dashes, non-ASCII text and empty or blank strings. Each must reach the script as the
    // same separate arguments, unquoted and uninterpreted.
    const std::vector<std::vector<std::string>> argumentLists = {
        {"Lead \"Vox\"", "it's", "$(touch /tmp/tandrel-pwned)", "`id`", "a; rm -rf ~", "x | y > z"},
        {"line one\nline two", "tab\there", "\\back\\slash", "end\\"},
        {"-e", "--", "-", "-s", "--help"},
        {"Größe", "🎚️ Fader", "日本語", "\xE2\x80\x8B"},
        {"", " ", "null"},
    };
    test::LogCapture log;
    for (const auto& args : argumentLists) {
        // Injected anew for each list, since each run takes one answer.
        sim->injectScript("SetAbsoluteVolume", {ScriptAnswer{0, "", "", 0}});
        const auto result = runScript("SetAbsoluteVolume.applescript", args);
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
        const auto runs = sim->scriptLog();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().args, args);
    }
    // Arguments are logged comma-separated inside brackets.
    EXPECT_TRUE(log.contains("Executing AppleScript: packages/daw/assets/scripts/protools/mac/"
                             "SetAbsoluteVolume.applescript with args: [-e, --, -, -s, --help]"));
}

// The trailing newline is trimmed, and the number stays text.
TEST_F(RunnerScriptTest, ANumberFollowedByALineBreakGivesTheNumber)
{
    sim->injectScript("GetTempo", {ScriptAnswer{0, "120.5\n", "", 0}});
    EXPECT_EQ(runScript("GetTempo.applescript").result(), "120.5");
}

TEST_F(RunnerScriptTest, ANonZeroExitFailsWithStandardError)
{
    struct Case {
        int exitCode;
        std::string standardError;
        std::string expected;
    };
    // On a non-zero exit the error is the fixed prefix plus standard error, untrimmed and with its
    // newline. Standard output ("ignored") is dropped, and an empty standard error leaves just the
    // prefix.
    for (const auto& c : {Case{1, "", "AppleScript execution failed: "},
                          Case{1, "execution error: Track not found: Bass (4)\n",
                               "AppleScript execution failed: execution error: Track not found: Bass (4)\n"},
                          Case{2, "boom", "AppleScript execution failed: boom"}}) {
        progress.clear();
        sim->injectScript("RemoveSelectedTrack", {ScriptAnswer{c.exitCode, "ignored", c.standardError, 0}});
        const auto result = runScript("RemoveSelectedTrack.applescript", {"Bass"});
        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(result.error(), c.expected);
        // A failing script reports only the starting 0.1.
        EXPECT_EQ(progress, (std::vector<double>{0.1}));
    }
}

TEST_F(RunnerScriptTest, AScriptStillRunningAfterTheTimeLimitIsStoppedAndFails)
{
    ProToolsRunnerTimings timings;
    // The 300 ms limit against an answer held 20000 ms forces the runner to stop osascript.
    timings.scriptTimeout = 300ms;
    ProToolsCommandRunner::setTimings(timings);
    test::LogCapture log;
    sim->injectScript("GetTempo", {ScriptAnswer{0, "120.0", "", 20000}});

    const auto result = runScript("GetTempo.applescript");

    EXPECT_FALSE(result.isSuccess());
    ASSERT_TRUE(result.error());
    EXPECT_TRUE(result.error()->starts_with("AppleScript execution failed: osascript did not finish"))
        << *result.error();
    EXPECT_EQ(log.countLinesStartingWith("AppleScript execution failed: osascript did not finish"), 1);
}

// A 5 ms timer must tick during a 300 ms script, so the runner waits without blocking the Qt event
// loop.
TEST_F(RunnerScriptTest, TheEventLoopRunsWhileAScriptRuns)
{
    sim->injectScript("GetEngine", {ScriptAnswer{0, "Engine", "", 300}});
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);

    const auto result = runScript("GetEngine.applescript");

    EXPECT_TRUE(result.isSuccess());
    EXPECT_GT(ticks, 0);
}

TEST_F(RunnerScriptTest, AnArgumentThatCannotBePassedIsRefused)
{
    test::LogCapture log;
    // The length constructor keeps the embedded NUL, which a plain C-string constructor would cut
    // at "a".
    for (const auto& bad : {std::string("a\0b", 3), std::string("\xC3\x28")}) {
        const auto result = runScript("SelectClipByName.applescript", {bad});
        EXPECT_FALSE(result.isSuccess());
        ASSERT_TRUE(result.error());
        EXPECT_TRUE(result.error()->starts_with("AppleScript execution failed: Script argument")) << *result.error();
    }
    // Refused arguments stop the run before osascript starts, and each refusal is logged once.
    EXPECT_TRUE(sim->scriptLog().empty());
    EXPECT_EQ(log.countLinesStartingWith("AppleScript execution failed: Script argument"), 2);
}

TEST_F(RunnerScriptTest, AMissingAssetFails)
{
    // Covers an unknown name, a path leaving the script folder and a path into a subfolder. None
    // may run anything.
    for (const auto& name : {"NoSuchScript.applescript", "../AssetManifest.json", "applescript/GetEngine.applescript"}) {
        const auto result = runScript(name);
        EXPECT_FALSE(result.isSuccess()) << name;
        ASSERT_TRUE(result.error());
        EXPECT_TRUE(result.error()->starts_with("AppleScript execution failed: ")) << *result.error();
    }
    EXPECT_TRUE(sim->scriptLog().empty());
}

TEST_F(RunnerScriptTest, AMissingOsascriptFails)
{
    // PATH pointing at an empty directory leaves no osascript to start. The local ScopedPath
    // restores the suite's PATH when the test ends.
    QTemporaryDir empty;
    ScopedPath path(empty.path().toStdString());

    const auto result = runScript("GetEngine.applescript");

    EXPECT_FALSE(result.isSuccess());
    ASSERT_TRUE(result.error());
    EXPECT_TRUE(result.error()->starts_with("AppleScript execution failed: Failed to start osascript"))
        << *result.error();
    EXPECT_EQ(progress, (std::vector<double>{0.1}));
}

// On a completed CreateSession the runner also runs the bring-to-front script. The script's
// trimmed output replaces the PTSL body as the result.
TEST_F(RunnerScriptTest, ACompletedCreateSessionBringsProToolsToTheFront)
{
    test::FakePtsl bridge;
    bridge.answer(test::ptslAnswer(ptsl::CommandStatusType::Completed, 100, "", R"({"ignored":true})"));
    sim->injectScript("BringProToolsFrontMost", {ScriptAnswer{0, "front\n", "", 0}});

    const auto result = test::run(ProToolsCommandRunner::runSDKCommand(
        ptsl::CommandId::CreateSession, "{}", [this](double p) { progress.push_back(p); }, "CreateSession"));

    ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
    EXPECT_EQ(result.result(), Json("front"));
    // The PTSL trace 0.01, 1.0, 1.0 is followed by the script's own 0.1, 1.0.
    EXPECT_EQ(progress, (std::vector<double>{0.01, 1.0, 1.0, 0.1, 1.0}));
    ASSERT_EQ(sim->scriptLog().size(), 1u);
    EXPECT_EQ(sim->scriptLog()[0].name, "BringProToolsFrontMost");
}

// When the follow-up script fails, its error becomes the CreateSession result even though PTSL
// completed.
TEST_F(RunnerScriptTest, ACreateSessionWhoseScriptFailsFails)
{
    test::FakePtsl bridge;
    bridge.answer(test::ptslAnswer(ptsl::CommandStatusType::Completed, 100));
    sim->injectScript("BringProToolsFrontMost", {ScriptAnswer{1, "", "no window", 0}});

    const auto result = test::run(
        ProToolsCommandRunner::runSDKCommand(ptsl::CommandId::CreateSession, "{}", {}, "CreateSession"));

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "AppleScript execution failed: no window");
}

} // namespace
