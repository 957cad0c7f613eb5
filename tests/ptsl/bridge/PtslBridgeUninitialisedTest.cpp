// The bridge before any initialisation. This program never initialises it, so every test here
// sees a fresh library whatever order the tests run in.

#include "PtslLibrary.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

TEST(PtslBridgeUninitialised, SendRequestAnswersWithARecordNamingTheCause)
{
    const Record record = send(13, "{}");
    EXPECT_EQ(record.status, -1);
    EXPECT_EQ(record.commandId, 13);
    EXPECT_EQ(record.progress, 0);
    EXPECT_EQ(record.taskId, "");
    EXPECT_EQ(record.body, "");
    EXPECT_EQ(record.error, R"({"error":"PTSL is not initialized."})");
}

TEST(PtslBridgeUninitialised, SessionIdIsAnEmptyTextTheCallerFrees)
{
    EXPECT_EQ(sessionId(), "");
}

TEST(PtslBridgeUninitialised, SetSessionIdAndLaunchReportNoClient)
{
    auto& ptsl = PtslLibrary::get();
    EXPECT_EQ(ptsl.setSessionId("abc"), PTSL_RC_CLIENT_NOT_INITIALIZED);
    EXPECT_EQ(ptsl.setSessionId(nullptr), PTSL_RC_CLIENT_NOT_INITIALIZED);
    EXPECT_EQ(ptsl.launchDaw(), PTSL_RC_CLIENT_NOT_INITIALIZED);
    EXPECT_EQ(sessionId(), "");
}

TEST(PtslBridgeUninitialised, FreeResponseOfNullDoesNothing)
{
    PtslLibrary::get().freeResponse(nullptr);
}

} // namespace
} // namespace tandrel::test
