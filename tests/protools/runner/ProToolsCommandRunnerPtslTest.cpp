// The PTSL road of the runner against a scripted bridge: progress, polling, log lines, results.

#include "protools/runner/ProToolsCommandRunner.h"

#include "FakePtsl.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tandrel;
using namespace std::chrono_literals;
using ptsl::CommandId;
using ptsl::CommandStatusType;
using test::ptslAnswer;

// Command number of the task-status poll, used to pick the polls out of the requests the fake
// bridge recorded.
constexpr std::int32_t kGetTaskStatus = 12;

// One scripted run of runSDKCommand: the answers the fake bridge hands out in order, the first to
// the command itself and the rest to polls, plus the expected result, progress, poll count and log
// lines.
struct PollCase {
    std::string name;
    CommandId command;
    std::vector<ptsl::PTSLCommandResponse> answers;
    bool success;
    std::string error;               // failure text when not a success
    Json value;                      // value when a success
    std::vector<double> progress;    // every value reported, in order
    int taskStatusRequests;          // how many polls were sent
    std::vector<std::string> logged; // message starts that must each appear once
    std::vector<std::string> notLogged;
};

// Progress traces begin with 0.01 at send time and end with a second 1.0 on success. In between,
// each answer's percent is reported only when it differs from the last one. For example, answers
// 10, 10, 40, 40, 100 give 0.1, 0.4, 1.0.
std::vector<PollCase> pollCases()
{
    using S = CommandStatusType;
    return {
        {"completed at once",
         CommandId::GetTrackList,
         {ptslAnswer(S::Completed, 100, "", R"({"track_list":[]})")},
         true, "", Json{{"track_list", Json::array()}},
         {0.01, 1.0, 1.0}, 0,
         {"PTSL: 🚀 Sending command: GetTrackList", "✅ PTSL: Command GetTrackList completed."},
         {"🔁"}},
        {"completed after four polls, unchanged progress reported once",
         CommandId::CId_BounceTrack,
         {ptslAnswer(S::InProgress, 10, "task-1"), ptslAnswer(S::InProgress, 10, "task-1"),
          ptslAnswer(S::Pending, 40, "task-1"), ptslAnswer(S::NoResponseReceived, 40, "task-1"),
          ptslAnswer(S::Completed, 100, "task-1", R"({"file_paths":["/a.wav"]})")},
         true, "", Json{{"file_paths", Json::array({"/a.wav"})}},
         {0.01, 0.1, 0.4, 1.0, 1.0}, 4,
         {"PTSL: 🚀 Sending command: CId_BounceTrack", "🔁 Polling for task task-1...",
          "✅ PTSL: Command CId_BounceTrack completed via polling."},
         {}},
        {"progress out of range is clamped while polling",
         CommandId::ExportMix,
         {ptslAnswer(S::Queued, -5, "task-2"), ptslAnswer(S::InProgress, 150, "task-2"),
          ptslAnswer(S::InProgress, -20, "task-2"), ptslAnswer(S::Completed, 100, "task-2")},
         true, "", Json::object(),
         {0.01, 0.0, 1.0, 0.0, 1.0, 1.0}, 3,
         {"✅ PTSL: Command ExportMix completed via polling."},
         {}},
        {"waits for user input",
         CommandId::ExportMix,
         {ptslAnswer(S::Queued, 0, "task-3"), ptslAnswer(S::WaitingForUserInput, 50, "task-3", "", R"({"e":"dialog"})")},
         false, R"(ExportMix failed with error: {"e":"dialog"})", nullptr,
         {0.01, 0.0, 0.5}, 1,
         {"🛑 ExportMix requires user input.", "ProTools: ExportMix failed"},
         {}},
        {"fails while polling",
         CommandId::ExportMix,
         {ptslAnswer(S::Pending, 0, "task-4"), ptslAnswer(S::FailedWithBadErrorResponse, 0, "task-4", "", "E")},
         false, "ExportMix failed with error: E", nullptr,
         {0.01, 0.0}, 1,
         {"❌ ExportMix failed: E", "ProTools: ExportMix failed"},
         {}},
        {"fails at once",
         CommandId::RenameTargetTrack,
         {ptslAnswer(S::Failed, 0, "", "", R"({"command_error_type":"PT_NoTrack"})")},
         false, R"(RenameTrack failed with error: {"command_error_type":"PT_NoTrack"})", nullptr,
         {0.01, 0.0}, 0,
         {R"(❌ PTSL: Command RenameTargetTrack failed → {"command_error_type":"PT_NoTrack"})"},
         {"🔁"}},
        {"an unfinished answer without a task id fails at once",
         CommandId::ExportMix,
         {ptslAnswer(S::InProgress, 20, "", "", "")},
         false, "ExportMix failed with error: ", nullptr,
         {0.01, 0.2}, 0,
         {"❌ PTSL: Command ExportMix failed → answered InProgress without a task id"},
         {"🔁"}},
        {"host ready check writes no send or completion line",
         CommandId::HostReadyCheck,
         {ptslAnswer(S::Completed, 100, "", R"({"is_host_ready":true})")},
         true, "", Json{{"is_host_ready", true}},
         {0.01, 1.0, 1.0}, 0,
         {},
         {"PTSL: 🚀", "✅"}},
        {"a failing host ready check is logged",
         CommandId::HostReadyCheck,
         {ptslAnswer(S::NoResponseReceived, 0, "", "", "unreachable")},
         false, "HostReadyCheck failed with error: unreachable", nullptr,
         {0.01, 0.0}, 0,
         {"❌ PTSL: Command HostReadyCheck failed → unreachable"},
         {"PTSL: 🚀"}},
        {"a blank body is an empty object",
         CommandId::Undo,
         {ptslAnswer(S::Completed, 100, "", " \n\t ")},
         true, "", Json::object(),
         {0.01, 1.0, 1.0}, 0, {}, {}},
        {"a body holding a list gives the list",
         CommandId::GetTrackList,
         {ptslAnswer(S::Completed, 100, "", "[1,2]")},
         true, "", Json::array({1, 2}),
         {0.01, 1.0, 1.0}, 0, {}, {}},
    };
}

// Lets gtest print a failing case by its name rather than as raw struct bytes.
void PrintTo(const PollCase& c, std::ostream* os)
{
    *os << c.name;
}

// The runner's timings are process-wide, so each test sets them in SetUp and puts the defaults
// back in TearDown.
class RunnerPollingTest : public ::testing::TestWithParam<PollCase> {
protected:
    void SetUp() override
    {
        ProToolsRunnerTimings timings;
        // A 1 ms interval keeps multi-poll cases fast, and the 5 s limit is far longer than any
        // case needs, so none of them ends by timeout.
        timings.pollInterval = 1ms;
        timings.pollLimit = 5s;
        ProToolsCommandRunner::setTimings(timings);
    }
    void TearDown() override { ProToolsCommandRunner::setTimings({}); }
};

// Checks the result, the progress trace, the number and body of the polls, the first request's
// command number and the log lines for one case.
TEST_P(RunnerPollingTest, FollowsTheTaskToItsEnd)
{
    const auto& c = GetParam();
    test::LogCapture log;
    test::FakePtsl bridge;
    for (const auto& answer : c.answers)
        bridge.answer(answer);
    std::vector<double> progress;

    // Error texts name the operation passed in, while log lines name the command, so
    // RenameTargetTrack gets the different operation name "RenameTrack" to prove the two are kept
    // apart.
    const std::string operation = c.command == CommandId::RenameTargetTrack ? "RenameTrack"
                                                                             : std::string(enumName(c.command));
    const auto result = test::run(ProToolsCommandRunner::runSDKCommand(
        c.command, "{}", [&progress](double p) { progress.push_back(p); }, operation));

    EXPECT_EQ(result.isSuccess(), c.success);
    if (c.success) {
        ASSERT_TRUE(result.result());
        EXPECT_EQ(*result.result(), c.value);
    } else {
        EXPECT_EQ(result.error(), c.error);
        EXPECT_FALSE(result.result());
    }
    EXPECT_EQ(progress, c.progress);

    // Polls are counted by command number. Each one must carry the task id from the first answer
    // as {"task_id":"…"}.
    int polls = 0;
    for (const auto& [command, body] : bridge.requests()) {
        if (command == kGetTaskStatus) {
            ++polls;
            EXPECT_EQ(body, R"({"task_id":")" + c.answers.front().taskId + R"("})");
        }
    }
    EXPECT_EQ(polls, c.taskStatusRequests);
    // The first request is always the command itself, before any poll.
    EXPECT_EQ(bridge.requests().front().first, ptsl::commandNumber(c.command));

    // Each expected line must appear exactly once, which also catches duplicated log lines.
    for (const auto& line : c.logged)
        EXPECT_EQ(log.countLinesStartingWith(line), 1) << line << "\n" << log.text();
    for (const auto& line : c.notLogged)
        EXPECT_FALSE(log.contains(line)) << line << "\n" << log.text();
}

// gtest parameter names allow only letters, digits and underscores, so every other character
// becomes '_'. The unsigned char cast keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, RunnerPollingTest, ::testing::ValuesIn(pollCases()), [](const auto& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// With a 60 ms limit and a 2 ms interval, an answer that never finishes forces the timeout path.
TEST(RunnerPtslTest, PollingStopsAtTheTimeLimit)
{
    ProToolsRunnerTimings timings;
    timings.pollInterval = 2ms;
    // The limit covers the whole polling loop. The bridge answers InProgress 30 to every request,
    // so only this limit ends the run.
    timings.pollLimit = 60ms;
    ProToolsCommandRunner::setTimings(timings);
    test::LogCapture log;
    test::FakePtsl bridge;
    bridge.answer(ptslAnswer(CommandStatusType::InProgress, 30, "task-9")); // repeated from now on
    std::vector<double> progress;

    const auto result = test::run(ProToolsCommandRunner::runSDKCommand(
        CommandId::ExportMix, "{}", [&progress](double p) { progress.push_back(p); }, "ExportMix"));
    // Reset right after the run so no later test inherits the short limit.
    ProToolsCommandRunner::setTimings({});

    EXPECT_FALSE(result.isSuccess());
    // A timeout fails with a null error value, not with the last answer's error text.
    EXPECT_EQ(result.error(), "ExportMix failed with error: null");
    // At least the command plus one poll must have been sent before the limit hit.
    EXPECT_GE(bridge.requests().size(), 2u);
    EXPECT_EQ(progress, (std::vector<double>{0.01, 0.3})); // unchanged progress is not reported again
    EXPECT_EQ(log.countLinesStartingWith("⏱️ Timeout while polling for ExportMix"), 1) << log.text();
    EXPECT_EQ(log.countLinesStartingWith("ProTools: ExportMix failed"), 1);
}

// An exception from the bridge is caught and logged, and it becomes a failure whose error is null.
// Progress stops at the initial 0.01.
TEST(RunnerPtslTest, ABridgeErrorBecomesAFailureWithNull)
{
    test::LogCapture log;
    test::FakePtsl bridge;
    bridge.failWith("PTSL is not initialized.");
    std::vector<double> progress;

    const auto result = test::run(ProToolsCommandRunner::runSDKCommand(
        CommandId::GetSessionName, "", [&progress](double p) { progress.push_back(p); }, "GetSessionName"));

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "GetSessionName failed with error: null");
    EXPECT_EQ(progress, (std::vector<double>{0.01}));
    EXPECT_EQ(log.countLinesStartingWith("❌ Exception during PTSL command: PTSL is not initialized."), 1);
}

// Same null-error failure when the bridge breaks between the send and the first poll. The default
// 5 s-or-so limit stays in place, and only the interval is shortened.
TEST(RunnerPtslTest, AnErrorWhilePollingAlsoEndsInNull)
{
    ProToolsRunnerTimings timings;
    timings.pollInterval = 1ms;
    ProToolsCommandRunner::setTimings(timings);
    test::LogCapture log;
    test::FakePtsl bridge;
    bridge.answer(ptslAnswer(CommandStatusType::InProgress, 0, "task-5"));
    // The first send is answered, then the bridge breaks before the first poll.
    const auto result = test::run([](test::FakePtsl* fake) -> QCoro::Task<CommandResult<Json>> {
        // An empty progress callback is accepted, and nothing is reported through it.
        auto task = ProToolsCommandRunner::runSDKCommand(CommandId::ExportMix, "{}", {}, "ExportMix");
        fake->failWith("broken pipe");
        co_return co_await std::move(task);
    }(&bridge));
    ProToolsCommandRunner::setTimings({});

    EXPECT_EQ(result.error(), "ExportMix failed with error: null");
    EXPECT_EQ(log.countLinesStartingWith("❌ Exception during PTSL command: broken pipe"), 1) << log.text();
}

// A completed answer whose body does not parse fails with the parser's message. Unlike a command
// failure, it writes no "ProTools: … failed" line.
TEST(RunnerPtslTest, ABodyThatIsNotJsonFailsWithTheDecodingError)
{
    test::LogCapture log;
    test::FakePtsl bridge;
    bridge.answer(ptslAnswer(CommandStatusType::Completed, 100, "", "{not json"));

    const auto result = test::run(ProToolsCommandRunner::runSDKCommand(CommandId::GetTrackList, "", {}, "GetTracks"));

    EXPECT_FALSE(result.isSuccess());
    ASSERT_TRUE(result.error());
    EXPECT_TRUE(result.error()->starts_with("Failed to parse JSON: ")) << *result.error();
    EXPECT_FALSE(log.contains("ProTools: GetTracks failed"));
}

TEST(RunnerPtslTest, ProgressIsNormalised)
{
    // Percent is divided by 100 and clamped to [0, 1]. For example, 1 gives 0.01 and 150 gives
    // 1.0.
    const std::vector<std::pair<std::int32_t, double>> table = {
        {-5, 0.0}, {0, 0.0}, {1, 0.01}, {50, 0.5}, {100, 1.0}, {150, 1.0}};
    for (const auto& [percent, fraction] : table)
        EXPECT_DOUBLE_EQ(ProToolsCommandRunner::_normalizeProgress(percent), fraction) << percent;
}

// The body goes out byte for byte, newlines and non-ASCII text included, under the command's
// number, and only one request is sent for a completed answer.
TEST(RunnerPtslTest, TheRequestCarriesTheCommandNumberAndBodyUnchanged)
{
    test::FakePtsl bridge;
    bridge.answer(ptslAnswer(CommandStatusType::Completed, 100));
    const std::string body = "{\n  \"track_names\": [\n    \"Größe\"\n  ]\n}";

    test::run(ProToolsCommandRunner::runSDKCommand(CommandId::SetTrackMuteState, body, {}, "MuteTracks"));

    ASSERT_EQ(bridge.requests().size(), 1u);
    // Pins the wire number for SetTrackMuteState literally, so a changed mapping fails here.
    EXPECT_EQ(bridge.requests()[0].first, 85);
    EXPECT_EQ(bridge.requests()[0].second, body);
}

} // namespace
