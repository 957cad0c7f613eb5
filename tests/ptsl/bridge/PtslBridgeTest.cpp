// The bridge library against the DAW simulator, through its C interface as the application
// binds it.

#include "LargeAllocations.h"
#include "PtslLibrary.h"

#include "dawsim/DawSimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tandrel::test {
namespace {

using dawsim::DawSimProcess;
using dawsim::SimAnswer;

// Command numbers as the bridge's C interface takes them.
constexpr std::uint32_t kGetTaskStatus = 12;
constexpr std::uint32_t kHostReadyCheck = 13;
constexpr std::uint32_t kExportMix = 28;
constexpr std::uint32_t kGetSessionName = 42;
constexpr std::uint32_t kRegisterConnection = 70;

// Registration body with newlines and indentation, passed through as written.
const char* kRegisterBody = "{\n  \"company_name\": \"Tandrel\",\n  \"application_name\": \"Tandrel-app\"\n}";

// Each test talks to its own simulator through the process-wide library, re-initialised so it
// starts with a fresh client.
class PtslBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("TANDREL_PTSL_DEADLINE_MS");
        sim = std::make_unique<DawSimProcess>();
        sim->exportAddress();
        // Initialisation comes after the simulator exists, so the new client connects to this
        // simulator.
        ASSERT_EQ(ptsl().initPtsl(), PTSL_RC_SUCCESS);
    }

    void TearDown() override { ::unsetenv("TANDREL_PTSL_DEADLINE_MS"); }

    static PtslLibrary& ptsl() { return PtslLibrary::get(); }

    std::unique_ptr<DawSimProcess> sim;
};

// The host's answer comes back as its own text, unrelated to the request body. Before registration
// no session id is sent.
TEST_F(PtslBridge, HostReadyCheckComesBackAsTheHostAnswered)
{
    const Record record = send(kHostReadyCheck, "{\n  \"is_host_ready\": false\n}");
    EXPECT_EQ(record.status, 3);
    EXPECT_EQ(record.commandId, 13);
    EXPECT_EQ(record.taskId, "");
    EXPECT_EQ(record.body, R"({"is_host_ready":true})");
    EXPECT_EQ(record.error, "");

    const auto log = sim->requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].commandId, 13);
    EXPECT_EQ(log[0].body, "{\n  \"is_host_ready\": false\n}");
    EXPECT_EQ(log[0].sessionId, "");
}

// The session id from the registration answer is stored by the client. It is attached to later
// requests but not to the registering one.
TEST_F(PtslBridge, RegisteringGivesTheClientTheHostsSessionId)
{
    const Record record = send(kRegisterConnection, kRegisterBody);
    ASSERT_EQ(record.status, 3) << record.error;
    const auto body = nlohmann::json::parse(record.body);
    const std::string id = body.at("session_id").get<std::string>();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(sessionId(), id);

    send(kHostReadyCheck, "{}");
    const auto log = sim->requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].sessionId, "");
    EXPECT_EQ(log[1].sessionId, id);
}

TEST_F(PtslBridge, SessionIdCanBeSetAndIsSentWithRequests)
{
    EXPECT_EQ(sessionId(), "");
    EXPECT_EQ(ptsl().setSessionId("session-7"), PTSL_RC_SUCCESS);
    EXPECT_EQ(sessionId(), "session-7");
    send(kHostReadyCheck, "{}");
    EXPECT_EQ(sim->requestLog().at(0).sessionId, "session-7");

    // A null id clears the stored one.
    EXPECT_EQ(ptsl().setSessionId(nullptr), PTSL_RC_SUCCESS);
    EXPECT_EQ(sessionId(), "");
}

// Each of the three initialisation calls succeeds and drops the stored session id. initDawClient
// reports success as 0, and the client still works afterwards.
TEST_F(PtslBridge, EveryInitialisationSucceedsAndStartsAFreshClient)
{
    ASSERT_EQ(ptsl().setSessionId("old"), PTSL_RC_SUCCESS);
    EXPECT_EQ(ptsl().initPtsl(), PTSL_RC_SUCCESS);
    EXPECT_EQ(sessionId(), "");

    ASSERT_EQ(ptsl().setSessionId("old"), PTSL_RC_SUCCESS);
    EXPECT_EQ(ptsl().initContext(), PTSL_RC_SUCCESS);
    EXPECT_EQ(sessionId(), "");

    ASSERT_EQ(ptsl().setSessionId("old"), PTSL_RC_SUCCESS);
    EXPECT_EQ(ptsl().initDawClient(), 0);
    EXPECT_EQ(sessionId(), "");

    EXPECT_EQ(send(kHostReadyCheck, "{}").status, 3);
}

// Status and progress are neither clamped nor checked by the bridge, even outside 0–100 or beyond
// the usual statuses. The simulator serves the injected answers in order, one per send.
TEST_F(PtslBridge, StatusAndProgressPassThroughUnchanged)
{
    struct Case {
        std::int32_t status;
        std::int32_t progress;
    };
    const std::vector<Case> cases{{-1, 0},  {0, 0},   {1, 5},  {2, 50}, {3, 100}, {4, 0},
                                  {5, 10},  {6, 100}, {7, 0},  {9, 1},  {3, -5},  {2, 150},
                                  {3, 101}, {2, -1}};
    std::vector<SimAnswer> answers;
    for (const auto& c : cases)
        answers.push_back({.status = c.status, .progress = c.progress, .error = "{\"n\":1}"});
    sim->inject(kGetSessionName, answers);

    for (const auto& c : cases) {
        const Record record = send(kGetSessionName, "");
        EXPECT_EQ(record.status, c.status);
        EXPECT_EQ(record.progress, c.progress);
        EXPECT_EQ(record.commandId, 42);
        EXPECT_EQ(record.error, "{\"n\":1}");
    }
}

// Empty, non-JSON, whitespace-padded and non-UTF-8 texts cross unchanged as task id, body and
// error, and as the request body the host logs.
TEST_F(PtslBridge, TextsPassThroughExactlyBothWays)
{
    const std::vector<std::string> bodies{"", "{}", "not json at all", "  {\"a\": [1, 2]}\n",
                                          "caf\xc3\xa9", "\xff\xfe bytes"};
    std::vector<SimAnswer> answers;
    for (const auto& body : bodies)
        answers.push_back({.taskId = body, .body = body, .error = body});
    sim->inject(kGetSessionName, answers);

    for (const auto& body : bodies) {
        const Record record = send(kGetSessionName, body.c_str());
        EXPECT_EQ(record.taskId, body);
        EXPECT_EQ(record.body, body);
        EXPECT_EQ(record.error, body);
    }
    const auto log = sim->requestLog();
    ASSERT_EQ(log.size(), bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(log[i].body, bodies[i]);
}

// A null body pointer is sent as the empty text, not refused.
TEST_F(PtslBridge, ANullBodyIsSentAsTheEmptyText)
{
    EXPECT_EQ(send(kHostReadyCheck, nullptr).status, 3);
    EXPECT_EQ(sim->requestLog().at(0).body, "");
}

// The record's command id is the one in the host's answer, 999 here, not the one requested.
TEST_F(PtslBridge, CommandIdComesFromTheResponse)
{
    sim->inject(kGetSessionName, {{.commandId = 999}});
    EXPECT_EQ(send(kGetSessionName, "").commandId, 999);
}

// An unknown command number still reaches the host. Its failure comes back with status 4, the
// requested number and a JSON error.
TEST_F(PtslBridge, UnknownCommandFailsAsTheHostSaysAndKeepsItsId)
{
    const Record record = send(4242, "{}");
    EXPECT_EQ(record.status, 4);
    EXPECT_EQ(record.commandId, 4242);
    const auto error = nlohmann::json::parse(record.error);
    EXPECT_EQ(error.at("command_error_type"), "PT_UnknownCommand");
}

// The simulator answers the command with a task id and then serves the `polls` entries in order to
// task-status requests carrying that id.
TEST_F(PtslBridge, LongTaskIsFollowedThroughTaskStatus)
{
    sim->inject(kExportMix, {{.status = 0,
                              .progress = 0,
                              .polls = {{.status = 2, .progress = 40},
                                        {.status = 3, .progress = 100, .body = R"({"done":true})"}}}});
    const Record first = send(kExportMix, "{}");
    ASSERT_EQ(first.status, 0);
    ASSERT_FALSE(first.taskId.empty());

    const std::string poll = R"({"task_id":")" + first.taskId + R"("})";
    const Record second = send(kGetTaskStatus, poll.c_str());
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.progress, 40);
    EXPECT_EQ(second.commandId, 12);
    EXPECT_EQ(second.taskId, first.taskId);
    const Record third = send(kGetTaskStatus, poll.c_str());
    EXPECT_EQ(third.status, 3);
    EXPECT_EQ(third.body, R"({"done":true})");
}

TEST_F(PtslBridge, AHostSilentPastTheDeadlineFailsTheCall)
{
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "200", 1);
    ASSERT_EQ(ptsl().initPtsl(), PTSL_RC_SUCCESS);
    // The host stays silent for 60 s, far past the 200 ms deadline.
    sim->inject(kGetSessionName, {{.delayMs = 60000}});

    const Record record = send(kGetSessionName, "");
    EXPECT_EQ(record.status, -1);
    EXPECT_EQ(record.commandId, 42);
    EXPECT_EQ(record.body, "");
    EXPECT_NE(record.error.find("within 200 ms"), std::string::npos) << record.error;

    // The client is still usable afterwards.
    EXPECT_EQ(send(kHostReadyCheck, "{}").status, 3);
}

TEST_F(PtslBridge, AHostThatIsGoneFailsTheCallInsteadOfWaiting)
{
    // With the simulator stopped, the call must fail quickly with a JSON error naming the address,
    // rather than hang.
    sim->stop();
    const Record record = send(kHostReadyCheck, "{}");
    EXPECT_EQ(record.status, -1);
    EXPECT_EQ(record.commandId, 13);
    EXPECT_NE(record.error.find("Cannot reach the PTSL host at " + sim->address()),
              std::string::npos)
        << record.error;
    EXPECT_TRUE(nlohmann::json::accept(record.error));
}

TEST_F(PtslBridge, ALargeBodyArrivesIntactAndIsCopiedOnce)
{
    // Below the simulator's 4 MB message limit, far above anything copied by the way.
    std::string body = "{\"blob\":\"";
    // The body grows to 3,000,000 bytes from a repeating pattern.
    for (std::size_t i = 0; body.size() < 3'000'000; ++i)
        body += static_cast<char>('a' + i % 26);
    body += "\"}";
    sim->inject(kGetSessionName, {{.status = 3}});

    int copies = 0;
    Record record;
    {
        // The threshold equals the body size, so only allocations of the whole body are counted.
        // Counting stops when this object leaves the block, before the checks.
        const LargeAllocations large(body.size());
        record = send(kGetSessionName, body.c_str());
        copies = large.count();
    }
    EXPECT_EQ(record.status, 3) << record.error;
    // The one copy the client needs as its request; the wire message takes it over.
    EXPECT_EQ(copies, 1);
    const auto log = sim->requestLog();
    ASSERT_EQ(log.size(), 1u);
    // Compared with == so a failure prints only the size, not 3 MB of text.
    EXPECT_TRUE(log[0].body == body) << "the body arrived changed, " << log[0].body.size() << " bytes";
}

TEST_F(PtslBridge, ABodyPastGrpcsDefaultLimitReachesTheHost)
{
    // gRPC servers refuse messages over 4 MB unless told otherwise; the host takes what the client sends.
    std::string body = "{\"blob\":\"" + std::string(6'000'000, 'x') + "\"}";
    sim->inject(kGetSessionName, {{.status = 3}});
    const Record record = send(kGetSessionName, body.c_str());
    EXPECT_EQ(record.status, 3) << record.error;
}

TEST_F(PtslBridge, AHostAnsweringNoResponseWithoutAnErrorGivesAReadableOne)
{
    // Two answers served in order: the first with no error text, the second with one.
    sim->inject(kGetSessionName, {{.status = -1}, {.status = -1, .error = R"({"why":"busy"})"}});

    const Record silent = send(kGetSessionName, "");
    EXPECT_EQ(silent.status, -1);
    // Parsed without exceptions, so a non-JSON error shows up as the failed is_object check.
    const auto error = nlohmann::json::parse(silent.error, nullptr, false);
    ASSERT_TRUE(error.is_object()) << silent.error;
    ASSERT_TRUE(error.contains("error") && error["error"].is_string()) << silent.error;
    EXPECT_NE(error["error"].get<std::string>().find(sim->address()), std::string::npos) << silent.error;

    // An error the host did give is passed on as it is.
    EXPECT_EQ(send(kGetSessionName, "").error, R"({"why":"busy"})");
}

TEST_F(PtslBridge, LaunchDawReportsTheHostsAnswer)
{
    // launchDaw reports success only when the host says yes. A refusal and an unreachable host
    // both give PTSL_RC_SDK_ERROR.
    EXPECT_EQ(ptsl().launchDaw(), PTSL_RC_SUCCESS);
    sim->setLaunchResult(false);
    EXPECT_EQ(ptsl().launchDaw(), PTSL_RC_SDK_ERROR);
    sim->stop();
    EXPECT_EQ(ptsl().launchDaw(), PTSL_RC_SDK_ERROR);
}

// Thirty sends on one thread race thirty re-initialisations on this one. Every send must still
// return a completed record, so swapping the client never drops an in-flight request.
TEST_F(PtslBridge, ReinitialisingWhileRequestsRunLosesNoRecord)
{
    std::atomic<int> completed{0};
    std::thread sender([&] {
        for (int i = 0; i < 30; ++i)
            if (send(kHostReadyCheck, "{}").status == 3)
                ++completed;
    });
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(ptsl().initPtsl(), PTSL_RC_SUCCESS);
    sender.join();
    EXPECT_EQ(completed.load(), 30);
}

} // namespace
} // namespace tandrel::test
