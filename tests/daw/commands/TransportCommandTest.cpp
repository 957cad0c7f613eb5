/*
 * Checks that the four transport commands read the transport state first and call their operation
 * only from a state where it changes something. guardCases pairs each command class with its
 * facade operation, a runner and a predicate for the states it should run in.
 * everyCommandInEveryState crosses these with every TransportState value so each pair is its own
 * test. A command that skips fails with the preconditions error and makes no call beyond
 * getTransportState. An unreadable state also counts as a skip. StartRecordingCommand also passes
 * the state it read to its call and keeps it.
 */
#include "daw/fakes/RecordingDAWFacade.h"

#include "daw/commands/transport/StartPlaybackCommand.h"
#include "daw/commands/transport/StartRecordingCommand.h"
#include "daw/commands/transport/StopPlaybackCommand.h"
#include "daw/commands/transport/StopRecordingCommand.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using Operations = std::vector<std::string>;

// Builds command C on the fake and runs it to completion; one instantiation per class fits
// GuardCase's execute field.
template <class C>
CommandResult<void> runAgainst(const std::shared_ptr<RecordingDAWFacade>& fake)
{
    C command(fake);
    return run(command.execute());
}

// Full and half speed both count as playing.
bool isPlaying(TransportState s)
{
    return s == TransportState::playing || s == TransportState::playingHalfSpeed;
}

bool isRecording(TransportState s)
{
    return s == TransportState::recording || s == TransportState::recordingHalfSpeed;
}

struct GuardCase {
    std::string className;
    std::string operation;
    std::function<CommandResult<void>(const std::shared_ptr<RecordingDAWFacade>&)> execute;
    std::function<bool(TransportState)> runsWhen;
};

void PrintTo(const GuardCase& c, std::ostream* out)
{
    *out << c.className;
}

const std::vector<GuardCase>& guardCases()
{
    // Built once and shared by both suites. A start command runs when not already in that mode,
    // and a stop command runs only when in it.
    static const std::vector<GuardCase> cases{
        {"StartPlaybackCommand", "startPlayback", runAgainst<StartPlaybackCommand>,
         [](TransportState s) { return !isPlaying(s); }},
        {"StopPlaybackCommand", "stopPlayback", runAgainst<StopPlaybackCommand>, isPlaying},
        {"StartRecordingCommand", "startRecording", runAgainst<StartRecordingCommand>,
         [](TransportState s) { return !isRecording(s); }},
        {"StopRecordingCommand", "stopRecording", runAgainst<StopRecordingCommand>, isRecording},
    };
    return cases;
}

struct GuardParam {
    GuardCase guard;
    TransportState state;
};

void PrintTo(const GuardParam& c, std::ostream* out)
{
    *out << c.guard.className << " in " << enumName(c.state);
}

// One parameter per command and TransportState value, in guardCases order, then enum order.
std::vector<GuardParam> everyCommandInEveryState()
{
    std::vector<GuardParam> params;
    for (const auto& guard : guardCases())
        for (auto state : enumValues<TransportState>())
            params.push_back({guard, state});
    return params;
}

class TransportGuardTest : public ::testing::TestWithParam<GuardParam> { };

TEST_P(TransportGuardTest, RunsOnlyFromAStateWhereTheChangeMakesSense)
{
    const auto& [guard, state] = GetParam();
    auto fake = std::make_shared<RecordingDAWFacade>();
    // always answers every read with this state, unlike script, whose answers are used up one per
    // call.
    fake->always("getTransportState", FakeAnswer::withValue(state));

    const auto result = guard.execute(fake);

    if (guard.runsWhen(state)) {
        EXPECT_TRUE(result.isSuccess()) << result.toString();
        EXPECT_EQ(fake->operations(), (Operations{"getTransportState", guard.operation}));
    } else {
        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(result.error(), "Command \"" + guard.className + "\" preconditions not met");
        EXPECT_EQ(fake->operations(), (Operations{"getTransportState"}));
    }
}

// Test names join class and state with an underscore, such as StopPlaybackCommand_playing.
INSTANTIATE_TEST_SUITE_P(AllStates, TransportGuardTest, ::testing::ValuesIn(everyCommandInEveryState()),
                         [](const auto& info) {
                             return info.param.guard.className + "_" + std::string(enumName(info.param.state));
                         });

class UnreadableTransportTest : public ::testing::TestWithParam<GuardCase> { };

TEST_P(UnreadableTransportTest, SkipsWhenTheStateCannotBeRead)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    // A failed state read is treated as a skip for every command, never as permission to run.
    fake->always("getTransportState", FakeAnswer::failure("Pro Tools is not running"));

    const auto result = GetParam().execute(fake);

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "Command \"" + GetParam().className + "\" preconditions not met");
    EXPECT_EQ(fake->operations(), (Operations{"getTransportState"}));
}

INSTANTIATE_TEST_SUITE_P(AllTransportCommands, UnreadableTransportTest, ::testing::ValuesIn(guardCases()),
                         [](const auto& info) { return info.param.className; });

TEST(StartRecordingCommandTest, PassesTheStateItRead)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    // playingHalfSpeed is not a recording state, so the command runs. Its call's transportState
    // argument uses the enum name, and transportState() afterwards returns the same value it read.
    fake->always("getTransportState", FakeAnswer::withValue(TransportState::playingHalfSpeed));
    StartRecordingCommand command(fake);
    run(command.execute());
    ASSERT_EQ(fake->calls().size(), 2u);
    EXPECT_EQ(fake->calls()[1].arguments, (Json{{"transportState", "playingHalfSpeed"}}));
    EXPECT_EQ(command.transportState(), TransportState::playingHalfSpeed);
}

} // namespace
} // namespace tandrel::test
