/*
 * Tests the execute pipeline that every command shares, and each command's progress stream.
 * StepCommand logs the name of each step it runs into a vector the test owns, and it can be told
 * to refuse in shouldRun, fail in run, or throw from any step. The tests then compare that log
 * with the expected steps and check what execute returned. Other tests use real command classes
 * over the recording fake to check the precondition message, that facade exceptions pass through,
 * empty arguments, and progress, which notifyProgress queues and listeners receive only when
 * processEvents runs.
 */
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/TestSupport.h"

#include "daw/commands/NamedCommand.h"
#include "daw/commands/editing/CopyCommand.h"
#include "daw/commands/tempo/GetTempoCommand.h"
#include "daw/commands/transport/StartPlaybackCommand.h"

#include "core/errors/AppError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

enum class Step { none, preRun, shouldRun, run, postRun };

// A command that writes down its steps and can be told to refuse, fail or throw in any of them.
class StepCommand final : public BasicCommand<std::int64_t, CommandType::getTempo, "StepCommand"> {
public:
    // m_steps is borrowed, not owned: the vector must outlive the command, and every step appends
    // its name to it.
    StepCommand(std::shared_ptr<DAWFacade> facade, std::vector<std::string>* steps)
        : NamedCommand(std::move(facade))
        , m_steps(steps)
    {
    }

    // Public knobs, set before execute: throwIn picks the step that throws, allowRun is what
    // shouldRun returns, and runSucceeds picks between success with 42 and the "run failed"
    // failure.
    Step throwIn = Step::none;
    bool allowRun = true;
    bool runSucceeds = true;

protected:
    QCoro::Task<void> preRun() override
    {
        m_steps->push_back("preRun");
        // Each step logs itself before the optional throw, so a throwing step still appears in the
        // log.
        throwIfAsked(Step::preRun);
        co_return;
    }
    bool shouldRun() override
    {
        m_steps->push_back("shouldRun");
        throwIfAsked(Step::shouldRun);
        return allowRun;
    }
    QCoro::Task<CommandResult<std::int64_t>> run() override
    {
        m_steps->push_back("run");
        throwIfAsked(Step::run);
        co_return runSucceeds ? CommandResult<std::int64_t>::success(42)
                              : CommandResult<std::int64_t>::failure("run failed");
    }
    QCoro::Task<void> postRun() override
    {
        m_steps->push_back("postRun");
        throwIfAsked(Step::postRun);
        co_return;
    }

private:
    void throwIfAsked(Step step)
    {
        if (throwIn == step)
            throw StateError("thrown in step");
    }

    std::vector<std::string>* m_steps;
};

using Steps = std::vector<std::string>;

TEST(CommandExecuteTest, RunsEveryStepInOrderAndReturnsTheRunResult)
{
    Steps steps;
    StepCommand command(std::make_shared<RecordingDAWFacade>(), &steps);
    const auto result = run(command.execute());
    EXPECT_EQ(steps, (Steps{"preRun", "shouldRun", "run", "postRun"}));
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(result.result(), 42);
}

TEST(CommandExecuteTest, FailedRunIsReturnedUnchangedWithoutPostRun)
{
    Steps steps;
    StepCommand command(std::make_shared<RecordingDAWFacade>(), &steps);
    command.runSucceeds = false;
    const auto result = run(command.execute());
    // After a failed run, postRun is skipped, and the failure comes back equal to the one run
    // returned.
    EXPECT_EQ(steps, (Steps{"preRun", "shouldRun", "run"}));
    EXPECT_EQ(result, CommandResult<std::int64_t>::failure("run failed"));
}

TEST(CommandExecuteTest, UnmetPreconditionFailsWithoutRunning)
{
    Steps steps;
    StepCommand command(std::make_shared<RecordingDAWFacade>(), &steps);
    command.allowRun = false;
    const auto result = run(command.execute());
    EXPECT_EQ(steps, (Steps{"preRun", "shouldRun"}));
    EXPECT_FALSE(result.isSuccess());
    // When shouldRun returns false, execute builds a failure that names the class given as the
    // template argument, with the same text as both error and user error.
    EXPECT_EQ(result.error(), "Command \"StepCommand\" preconditions not met");
    EXPECT_EQ(result.userError(), result.error());
}

TEST(CommandExecuteTest, SkippedStartPlaybackNamesItsOwnClass)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->always("getTransportState", FakeAnswer::withValue(TransportState::playing));
    StartPlaybackCommand command(fake);
    const auto result = run(command.execute());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "Command \"StartPlaybackCommand\" preconditions not met");
    EXPECT_EQ(result.userError(), "Command \"StartPlaybackCommand\" preconditions not met");
    // The fake saw only the state query: startPlayback was never called, because the transport was
    // already playing.
    EXPECT_EQ(fake->operations(), (Steps{"getTransportState"}));
}

struct ThrowCase {
    std::string name;
    Step step;
    Steps stepsRun;
};

void PrintTo(const ThrowCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandExceptionTest : public ::testing::TestWithParam<ThrowCase> { };

TEST_P(CommandExceptionTest, LeavesExecuteAsItIsAndStopsTheSteps)
{
    Steps steps;
    StepCommand command(std::make_shared<RecordingDAWFacade>(), &steps);
    command.throwIn = GetParam().step;
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the StateError
    // leave execute unchanged.
    EXPECT_THROW(
        {
            try {
                run(command.execute());
            } catch (const StateError& error) {
                EXPECT_STREQ(error.what(), "thrown in step");
                throw;
            }
        },
        StateError);
    EXPECT_EQ(steps, GetParam().stepsRun);
}

// Each case lists the steps logged up to and including the one that throws, so a throw in any step
// stops every step after it.
INSTANTIATE_TEST_SUITE_P(EachStep, CommandExceptionTest,
                         ::testing::Values(ThrowCase{"PreRun", Step::preRun, {"preRun"}},
                                           ThrowCase{"ShouldRun", Step::shouldRun, {"preRun", "shouldRun"}},
                                           ThrowCase{"Run", Step::run, {"preRun", "shouldRun", "run"}},
                                           ThrowCase{
                                               "PostRun", Step::postRun, {"preRun", "shouldRun", "run", "postRun"}}),
                         [](const auto& info) { return info.param.name; });

TEST(CommandExecuteTest, FacadeExceptionReachesTheCaller)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    // The scripted exception surfaces from execute as an AppError rather than as a failed result.
    fake->script("copy", FakeAnswer::exception("Unexpected response shape"));
    CopyCommand command(fake);
    EXPECT_THROW(run(command.execute()), AppError);
}

TEST(CommandExecuteTest, ArgumentsOfACommandWithoutFieldsAreAnEmptyMap)
{
    CopyCommand command(std::make_shared<RecordingDAWFacade>());
    EXPECT_EQ(command.arguments(), Json::object());
    // toString of a command type gives the enum name prefixed with "CommandType.".
    EXPECT_EQ(toString(command.commandType()), "CommandType.copy");
}

// ---- progress ----

TEST(CommandProgressTest, DeliversAfterNotifyProgressReturnsAndInOrder)
{
    CopyCommand command(std::make_shared<RecordingDAWFacade>());
    std::vector<double> seen;
    auto subscription = command.progressStream().listen([&](double value) { seen.push_back(value); });

    command.notifyProgress(0.1);
    command.notifyProgress(0.5);
    command.notifyProgress(1.0);
    // notifyProgress queues delivery: nothing arrives until processEvents runs, and then the
    // values arrive in the order they were sent.
    EXPECT_TRUE(seen.empty());

    processEvents();
    EXPECT_EQ(seen, (std::vector<double>{0.1, 0.5, 1.0}));
}

TEST(CommandProgressTest, ReachesOnlyListenersSubscribedAtTheTime)
{
    CopyCommand command(std::make_shared<RecordingDAWFacade>());
    std::vector<double> early;
    std::vector<double> late;
    command.notifyProgress(0.0); // nobody listens: lost
    auto first = command.progressStream().listen([&](double value) { early.push_back(value); });
    command.notifyProgress(0.25);
    auto second = command.progressStream().listen([&](double value) { late.push_back(value); });
    // A listener gets only values sent after it subscribed, even though delivery happens later, in
    // processEvents: the first listener sees 0.25 and 0.75, the second only 0.75.
    command.notifyProgress(0.75);

    processEvents();
    EXPECT_EQ(early, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(late, (std::vector<double>{0.75}));
}

TEST(CommandProgressTest, CancelledListenerGetsNothingMore)
{
    CopyCommand command(std::make_shared<RecordingDAWFacade>());
    std::vector<double> seen;
    auto subscription = command.progressStream().listen([&](double value) { seen.push_back(value); });
    command.notifyProgress(0.3);
    // Cancelling before processEvents drops the value already queued for this listener.
    subscription.cancel();
    processEvents();
    EXPECT_TRUE(seen.empty());
}

TEST(CommandProgressTest, FacadeReportsThroughTheCommandsOwnStream)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    // The fake reports progress 0.2, 0.6 and 1.0 while answering getTempo. Those values reach only
    // the stream of the command that made the call, not another command sharing the same fake.
    fake->script("getTempo", FakeAnswer::withValue(98.5).reportingProgress({0.2, 0.6, 1.0}));
    GetTempoCommand command(fake);
    GetTempoCommand other(fake);
    std::vector<double> seen;
    std::vector<double> otherSeen;
    auto subscription = command.progressStream().listen([&](double value) { seen.push_back(value); });
    auto otherSubscription = other.progressStream().listen([&](double value) { otherSeen.push_back(value); });

    const auto result = run(command.execute());
    processEvents();

    EXPECT_EQ(result.result(), 98.5);
    EXPECT_EQ(seen, (std::vector<double>{0.2, 0.6, 1.0}));
    EXPECT_TRUE(otherSeen.empty());
}

TEST(CommandProgressTest, ExecuteAddsNoValuesOfItsOwn)
{
    CopyCommand command(std::make_shared<RecordingDAWFacade>());
    std::vector<double> seen;
    auto subscription = command.progressStream().listen([&](double value) { seen.push_back(value); });
    // A successful execute sends no progress of its own, so listeners hear only what the command
    // or its facade reports.
    run(command.execute());
    processEvents();
    EXPECT_TRUE(seen.empty());
}

} // namespace
} // namespace tandrel::test
