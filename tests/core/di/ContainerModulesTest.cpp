#include "core/di/ContainerModules.h"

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

} // namespace
} // namespace tandrel::di
