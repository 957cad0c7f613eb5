#include "ContainerTestBed.h"

#include "core/config/ConfigManager.h"
#include "core/di/ContainerModules.h"
#include "core/log/LogService.h"
#include "core/notices/NoticeLine.h"

#include "core/repositories/DawInfoRepositoryImpl.h"
#include "daw/connection/DAWConnectionController.h"
#include "daw/connection/DAWConnectionTimings.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tandrel::di {
namespace {

using namespace std::chrono_literals;

// Monitoring's first check comes at once: made before the bridge was opened it failed, and the
// log showed an error at every start.
TEST(DawModule, TheConnectionOpensTheBridgeBeforeMonitoringChecksIt)
{
    auto facade = std::make_shared<test::RecordingDAWFacade>();
    auto dawInfo = std::make_shared<DawInfoRepositoryImpl>();
    ContainerSettings settings;
    settings.dawTimings = std::make_shared<const DAWConnectionTimings>(
        DAWConnectionTimings{.checkInterval = 1h, .retryDelay = 1ms, .readinessCheckLimit = 3});
    test::LogCapture log;

    auto controller = DawModule().dawConnection(facade, dawInfo, settings);
    const auto checks = [&facade] {
        const auto operations = facade->operations();
        return std::count(operations.begin(), operations.end(), "isHostReady");
    };
    // The connection's check and the monitor's.
    ASSERT_TRUE(test::waitUntil([&] { return !dawInfo->audioEngineName().empty() && checks() >= 2; }, 10s))
        << log.text();

    EXPECT_EQ(facade->operations().front(), "init");
    EXPECT_FALSE(log.contains("❌")) << log.text();
}

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// A configuration file that cannot be read at all, and a log file that cannot be written (it would
// sit under a plain file): the window's one line, and once the log runs, one log line naming the
// file and saying what to fix.
TEST(ConfigManagerModule, AnUnreadableConfigurationOrAnUnusableLogFileIsShownAndLoggedOnce)
{
    test::ContainerTestBed bed;
    const std::string configFile = test::run(ConfigManager::getAppConfigFile());
    const std::string logFile = configFile + "/tandrel.log";
    struct Case {
        const char* name;
        std::string document;
        std::string logged;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"garbage", "this is not a configuration {", "The configuration file " + configFile + " could not be read",
         "configuration could not be read"},
        {"logFile", R"({"environment":"localhost","useFileLogging":true,"logFilePath":")" + logFile + R"("})",
         "The log file " + logFile + " cannot be used", "log file cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeLine::reset();
        bed.writeConfig(c.document);

        testing::internal::CaptureStdout();
        test::run(ConfigManagerModule().appConfig("1.2.3"));
        const std::string output = testing::internal::GetCapturedStdout();
        LogService::reset();

        EXPECT_EQ(occurrences(output, c.logged), 1u) << output;
        // A warning of the log, not a printed line.
        const auto logged = output.find(c.logged);
        const auto lineStart = output.rfind('\n', logged) + 1;
        const std::string line = output.substr(lineStart, output.find('\n', logged) - lineStart);
        EXPECT_NE(line.find("[W]"), std::string::npos) << output;
        EXPECT_NE(line.find("To fix: "), std::string::npos) << line;
        EXPECT_NE(NoticeLine::text().find(c.notice), std::string::npos) << NoticeLine::text();
    }
    NoticeLine::reset();
}

} // namespace
} // namespace tandrel::di
