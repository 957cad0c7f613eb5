/*
 * Checks how ConfigManager::init picks where the application configuration comes from and what it
 * prints on the way. SetUp points AppPaths at a temporary folder and resets the manager. Each test
 * then sets ConfigManagerTestSettings, calls init with its standard output captured, and reads the
 * stored AppConfig through loaded(). A remote address is tried first unless it is switched off or
 * empty. A repository that throws sends init on to the local file, while a repository that handles
 * its own failure just yields defaults. The local-file scenarios are shared by the switched-off
 * and throwing-remote tests through localCases and are checked line by line by expectLines.
 */
#include "RemoteConfigPeer.h"

#include "core/config/AppConfigReading.h"
#include "core/config/ConfigManager.h"
#include "core/notices/NoticeLine.h"
#include "core/config/RemoteAppConfigRepository.h"
#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// A remote step that raises, so the local file is read.
class RaisingRepository final : public RemoteAppConfigRepository {
public:
    // Every call raises. The co_return below is never reached, but it makes the body a coroutine,
    // so the exception travels inside the returned task instead of leaving the call directly.
    QCoro::Task<AppConfig> getAppConfig(std::string, std::string) override
    {
        throw AppError("remote is down");
        co_return AppConfig{};
    }
};

class ConfigManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every path below is built under this folder, so the test stops here if it could not be
        // made.
        ASSERT_TRUE(dir_.isValid());
        support_ = dir_.path().toStdString() + "/support";
        logs_ = dir_.path().toStdString() + "/logs";
        // The application-support and logs roots both point into the temporary folder, so the
        // config file and the default log path resolve there. The reset then drops whatever the
        // manager kept from an earlier test.
        AppPaths::setOverrides({.applicationSupport = support_, .logs = logs_});
        ConfigManager::reset();
    }

    void TearDown() override
    {
        // The reset comes before the overrides are cleared, so no manager state built on the
        // temporary paths outlives the test.
        ConfigManager::reset();
        AppPaths::clearOverrides();
    }

    std::string configFile() const { return support_ + "/yox-config.json"; }

    void writeConfigFile(const std::string& text) const
    {
        // The support folder does not exist until the first write, so it is created each time.
        std::filesystem::create_directories(support_);
        std::ofstream(configFile()) << text;
    }

    // Runs init and returns what it printed.
    static std::string init(const std::string& version = "1.2.3")
    {
        // Only standard output is captured, so the returned text holds exactly the lines init
        // prints there.
        testing::internal::CaptureStdout();
        test::run(ConfigManager::init(version));
        return testing::internal::GetCapturedStdout();
    }

    // Reads the stored config. Before a successful init this raises StateError, as
    // GetAppConfigBeforeInitRaises checks.
    static AppConfig loaded() { return test::run(ConfigManager::getAppConfig()); }

    QTemporaryDir dir_;
    std::string support_;
    std::string logs_;
};

TEST_F(ConfigManagerTest, RemoteEntryForTheVersionIsUsed)
{
    test::RemoteConfigPeer peer;
    // The document has an entry keyed by a version and a "default" entry. init passes "1.2.3", so
    // that entry beats both "default" and the local file's localhost.
    peer.serve("config", 200,
               R"({"1.2.3":{"environment":"staging","logLevel":"warning"},"default":{"environment":"localhost"}})");
    writeConfigFile(R"({"environment":"localhost"})");
    ConfigManager::setTestSettings({.remoteUrl = peer.url("config")});

    const auto output = init();

    EXPECT_EQ(loaded().environment, "staging");
    EXPECT_EQ(loaded().logLevel, "warning");
    // Only the remote heading is printed. After a good remote answer the local file is never
    // mentioned.
    EXPECT_EQ(output, "🔧 Loading remote config file...\n");
    // The remote was fetched exactly once during init. The two loaded() calls read the stored
    // config and do not fetch again.
    EXPECT_EQ(peer.requestCount(), 1);
}

// The stock repository catches the connection error itself and hands back a default AppConfig, so
// init treats the remote step as done and ignores the localhost file. Compare
// LocalFileWhenTheRemoteStepRaises, where the repository throws instead.
TEST_F(ConfigManagerTest, FailedRemoteStepGivesDefaultsWithoutReadingTheLocalFile)
{
    writeConfigFile(R"({"environment":"localhost"})");
    ConfigManager::setTestSettings({.remoteUrl = test::unreachableUrl()});

    const auto output = init();

    EXPECT_EQ(loaded(), AppConfig{});
    EXPECT_TRUE(output.starts_with("🔧 Loading remote config file...\n⚠️ Error while getting remote config from "))
        << output;
    EXPECT_EQ(output.find("Loading config file"), std::string::npos) << output;
}

TEST_F(ConfigManagerTest, SilentRemoteServerDoesNotHangStartUp)
{
    test::SilentPeer peer;
    // A repository built with a 200 ms limit replaces the stock one, so init gives up on the
    // silent peer after that long. The printed message names the same limit.
    ConfigManager::setTestSettings(
        {.remoteUrl = peer.url(), .repository = std::make_shared<RemoteAppConfigRepository>(200ms)});

    const auto output = init();

    EXPECT_EQ(loaded(), AppConfig{});
    EXPECT_NE(output.find("No answer within 200 ms"), std::string::npos) << output;
}

// One local-file scenario: the file's text (or no file), the lines expected after the loading
// heading, and the config init should end with.
struct LocalCase {
    const char* name;
    std::optional<std::string> fileText; // nothing: no file
    std::vector<std::string> expectedLines;
    AppConfig expected;
};

AppConfig withEnvironment(const char* environment)
{
    AppConfig config;
    config.environment = environment;
    return config;
}

// The path is a parameter because the path line and the wrong-type warning both embed the config
// file's full path.
std::vector<LocalCase> localCases(const std::string& path)
{
    const std::string pathLine = "Config file path: " + path;
    return {
        {"missing", std::nullopt, {pathLine, "⚠️ Config file not found, using defaults."}, AppConfig{}},
        {"valid", R"({"environment":"localhost","extra":1})", {pathLine}, withEnvironment("localhost")},
        {"notAnObject", R"(["localhost"])", {pathLine, "⚠️ Invalid config format, using defaults."}, AppConfig{}},
        {"malformed", R"({"environment":)", {pathLine, "⚠️ Error loading config: "}, AppConfig{}},
        // The wrong-typed field keeps its default, named in one warning; the others stay.
        {"wrongType", R"({"environment":"localhost","prettyLogs":"true"})",
         {pathLine, "⚠️ Config field prettyLogs in " + path + " ignored, using its default: Expected a boolean"},
         withEnvironment("localhost")},
    };
}

// Lines of the output; the last expected line may be a prefix of the actual one.
void expectLines(const std::string& output, const std::vector<std::string>& expected)
{
    // Each line ends at a newline. Text after the last newline is dropped, so an unterminated tail
    // is never compared.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    // The counts must match before any prefixes are compared, so an extra or missing warning stops
    // the check here.
    ASSERT_EQ(lines.size(), expected.size()) << output;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with(expected[i])) << "line " << i << ": " << lines[i];
    // Parse-error text varies, so such a line is matched by its prefix above and by its fixed
    // ending here. For example, the malformed case must end in ". Using defaults.".
    if (!expected.empty() && expected.back().starts_with("⚠️ Error loading config: ")) {
        EXPECT_TRUE(lines.back().ends_with(". Using defaults.")) << lines.back();
    }
}

TEST_F(ConfigManagerTest, LocalFileWhenTheRemoteSwitchIsOff)
{
    // Switched off by hand, or by a build without a remote address.
    const std::vector<std::pair<const char*, ConfigManagerTestSettings>> switches = {
        {"switchedOff", {.remoteSwitchOff = true}},
        {"noRemoteAddress", {.remoteUrl = ""}},
    };
    // Every local case runs under both switches: five cases times two switches gives ten runs.
    for (const auto& [switchName, settings] : switches) {
        for (const auto& c : localCases(configFile())) {
            SCOPED_TRACE(std::string(switchName) + " " + c.name);
            // The file is removed first so the missing case really has no file, whatever an
            // earlier case wrote.
            std::filesystem::remove(configFile());
            if (c.fileText)
                writeConfigFile(*c.fileText);
            // Reset before each run so the previous case's config does not carry over. The
            // settings are given after the reset.
            ConfigManager::reset();
            ConfigManager::setTestSettings(settings);

            const auto output = init();

            EXPECT_EQ(loaded(), c.expected);
            auto lines = c.expectedLines;
            // The local heading always comes first, ahead of the case's own lines.
            lines.insert(lines.begin(), "🔧 Loading config file...");
            expectLines(output, lines);
        }
    }
}

TEST_F(ConfigManagerTest, BuildWithoutRemoteAddressUsesTheLocalFile)
{
    // These tests set no test settings, so they depend on the build's own address and run only
    // when it has none.
    if (!ConfigManager::builtInRemoteUrl().empty())
        GTEST_SKIP() << "this build has a remote configuration address";
    writeConfigFile(R"({"environment":"localhost","logLevel":"debug","useFileLogging":true})");

    const auto output = init();

    EXPECT_EQ(loaded().environment, "localhost");
    EXPECT_EQ(loaded().logLevel, "debug");
    EXPECT_TRUE(loaded().useFileLogging);
    expectLines(output, {"🔧 Loading config file...", "Config file path: " + configFile()});
}

TEST_F(ConfigManagerTest, BuildWithoutRemoteAddressAndNoLocalFileUsesDefaults)
{
    if (!ConfigManager::builtInRemoteUrl().empty())
        GTEST_SKIP() << "this build has a remote configuration address";

    const auto output = init();

    EXPECT_EQ(loaded(), AppConfig{});
    expectLines(output, {"🔧 Loading config file...", "Config file path: " + configFile(),
                         "⚠️ Config file not found, using defaults."});
}

TEST_F(ConfigManagerTest, LocalFileWhenTheRemoteStepRaises)
{
    for (const auto& c : localCases(configFile())) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(configFile());
        if (c.fileText)
            writeConfigFile(*c.fileText);
        ConfigManager::reset();
        // The raising repository makes the remote step throw. The URL is there only so that a
        // remote step is attempted at all.
        ConfigManager::setTestSettings(
            {.remoteUrl = test::unreachableUrl(), .repository = std::make_shared<RaisingRepository>()});

        const auto output = init();

        EXPECT_EQ(loaded(), c.expected);
        auto lines = c.expectedLines;
        // Ahead of the local lines come the remote heading, a warning carrying the exception's
        // text, and the local heading.
        lines.insert(lines.begin(), {"🔧 Loading remote config file...",
                                     "⚠️ Error loading remote config: remote is down. Using local one.",
                                     "🔧 Loading config file..."});
        expectLines(output, lines);
    }
}

TEST_F(ConfigManagerTest, EachWrongTypedFieldIsNamedOnceTheGoodOnesAreKeptAndTheWindowIsTold)
{
    NoticeLine::reset();
    // logLevel is a number and grafanaResourceAttributes holds a non-string value, so those two
    // fields fall back to their defaults. environment, useFileLogging and grafanaServiceName keep
    // their values.
    writeConfigFile(R"({"environment":"staging","logLevel":3,"useFileLogging":true,)"
                    R"("grafanaResourceAttributes":{"team":"core","size":1},"grafanaServiceName":"mine"})");
    ConfigManager::setTestSettings({.remoteSwitchOff = true});

    const auto output = init();

    AppConfig expected;
    expected.environment = "staging";
    expected.useFileLogging = true;
    expected.grafanaServiceName = "mine";
    EXPECT_EQ(loaded(), expected);
    expectLines(output, {"🔧 Loading config file...", "Config file path: " + configFile(),
                         "⚠️ Config field logLevel in " + configFile() + " ignored, using its default: ",
                         "⚠️ Config field grafanaResourceAttributes in " + configFile() + " ignored"});
    // Besides the printed warnings, the notice line meant for the window mentions the
    // configuration.
    EXPECT_NE(NoticeLine::text().find("configuration"), std::string::npos) << NoticeLine::text();

    // For the log, once it runs: one line each, saying what to do.
    const auto problems = takeAppConfigProblems();
    ASSERT_EQ(problems.size(), 2u);
    // The problems follow the file's order, so logLevel comes first.
    EXPECT_NE(problems[0].find("logLevel"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("To fix: correct or remove the field"), std::string::npos) << problems[0];
    // Taking the problems empties the list, so a second take finds nothing.
    EXPECT_TRUE(takeAppConfigProblems().empty()) << "taken once";
    NoticeLine::reset();
}

// A file that cannot be read at all is told as a wrong field is: the window's line, and one line
// for the log naming the file and what to fix.
TEST_F(ConfigManagerTest, AFileThatCannotBeReadAtAllIsShownInTheWindowAndKeptForTheLog)
{
    // Three documents that fail as a whole: text that is not JSON, 200000 opening brackets
    // followed by as many closing ones, and a JSON array where an object is required. Each must
    // end in defaults and exactly one logged problem.
    const std::vector<std::pair<const char*, std::string>> documents = {
        {"garbage", "this is not a configuration {"},
        {"deeplyNested", std::string(200000, '[') + std::string(200000, ']')},
        {"notAnObject", R"(["localhost"])"},
    };
    ConfigManager::setTestSettings({.remoteSwitchOff = true});
    for (const auto& [name, document] : documents) {
        SCOPED_TRACE(name);
        NoticeLine::reset();
        // Drains any problems left by an earlier case, so the count below covers only this one.
        takeAppConfigProblems();
        writeConfigFile(document);
        ConfigManager::reset();
        // The settings from before the loop are given again after each reset.
        ConfigManager::setTestSettings({.remoteSwitchOff = true});

        init();

        EXPECT_EQ(loaded(), AppConfig{});
        EXPECT_NE(NoticeLine::text().find("configuration could not be read"), std::string::npos) << NoticeLine::text();
        const auto problems = takeAppConfigProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("The configuration file " + configFile() + " could not be read"), std::string::npos)
            << problems[0];
        EXPECT_NE(problems[0].find("To fix: "), std::string::npos) << problems[0];
    }
    NoticeLine::reset();
}

TEST_F(ConfigManagerTest, UnreadableConfigFileGivesDefaults)
{
    // A folder where the file should be: it exists but cannot be read as a file.
    std::filesystem::create_directories(configFile());
    ConfigManager::setTestSettings({.remoteSwitchOff = true});

    const auto output = init();

    EXPECT_EQ(loaded(), AppConfig{});
    // A read error is reported with the same prefix as a parse error.
    EXPECT_NE(output.find("⚠️ Error loading config: "), std::string::npos) << output;
}

TEST_F(ConfigManagerTest, ConfigFileIsInTheApplicationSupportFolder)
{
    // The file path is available without calling init.
    EXPECT_EQ(test::run(ConfigManager::getAppConfigFile()), support_ + "/yox-config.json");
}

TEST_F(ConfigManagerTest, GetAppConfigBeforeInitRaises)
{
    EXPECT_THROW(loaded(), StateError);
}

TEST_F(ConfigManagerTest, BuiltInRemoteUrlIsNoneOrAnHttpsRoot)
{
    const auto url = ConfigManager::builtInRemoteUrl();
    if (url.empty())
        GTEST_SKIP() << "this build has no remote configuration address (TANDREL_REMOTE_CONFIG_URL)";
    // A built-in address must use https and end with a slash. A build without one skips this test.
    EXPECT_TRUE(url.starts_with("https://")) << url;
    EXPECT_TRUE(url.ends_with("/")) << url;
}

TEST_F(ConfigManagerTest, LogFilePath)
{
    struct Case {
        const char* name;
        std::optional<std::string> logFilePath;
        std::string expected;
    };
    // An absent logFilePath and an empty one both fall back to tandrel.log in the logs folder.
    // Only a non-empty value is used as given.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, logs_ + "/tandrel.log"},
        {"empty", "", logs_ + "/tandrel.log"},
        {"given", "/var/tmp/custom/app.log", "/var/tmp/custom/app.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig config;
        config.logFilePath = c.logFilePath;
        ConfigManager::setAppConfigForTesting(config);
        EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), c.expected);
    }
    // With no config stored at all, the same default applies.
    ConfigManager::setAppConfigForTesting(std::nullopt);
    EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), logs_ + "/tandrel.log");
}

TEST_F(ConfigManagerTest, EmptyLogFilePathFromTheLocalFileGivesTheDefaultPath)
{
    writeConfigFile(R"({"logFilePath":""})");
    ConfigManager::setTestSettings({.remoteSwitchOff = true});
    init();
    // The empty string is stored as read. Only getLogFilePath turns it into the default path.
    EXPECT_EQ(loaded().logFilePath, "");
    EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), logs_ + "/tandrel.log");
}

#ifndef Q_OS_MACOS
// A plain TEST, not the fixture. The overrides are cleared so the path comes from the environment,
// and XDG_STATE_HOME is saved first and restored at the end.
TEST(ConfigManagerLogFolderTest, DefaultLogFolderIsTheXdgStateFolder)
{
    AppPaths::clearOverrides();
    ConfigManager::reset();
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_STATE_HOME", "/tmp/state-home", 1);
    EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), "/tmp/state-home/Tandrel/tandrel.log");
    unsetenv("XDG_STATE_HOME");
    // With the variable unset, the folder falls back to .local/state under the home folder.
    EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), AppPaths::home() + "/.local/state/Tandrel/tandrel.log");
    // If the variable was unset on entry it stays unset, just as the unsetenv above left it.
    if (saved)
        setenv("XDG_STATE_HOME", savedValue.c_str(), 1);
}
#else
TEST(ConfigManagerLogFolderTest, DefaultLogFolderFollowsHome)
{
    AppPaths::clearOverrides();
    ConfigManager::reset();
    const char* saved = std::getenv("HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("HOME", "/Users/someone", 1);
    EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), "/Users/someone/Library/Logs/Tandrel/tandrel.log");
    unsetenv("HOME");
    // With HOME unset, the folder falls back to /Users/Shared.
    EXPECT_EQ(test::run(ConfigManager::getLogFilePath()), "/Users/Shared/Library/Logs/Tandrel/tandrel.log");
    if (saved)
        setenv("HOME", savedValue.c_str(), 1);
}
#endif

} // namespace
} // namespace tandrel
