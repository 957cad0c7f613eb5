/*
 * Tests LegacyCompositeCommand, which runs a list of child commands one after another.
 * TestComposite gives it a type and name through NamedCommand so it can be built directly with any
 * children. The tests check that children run in order and that the first failing child stops the
 * rest, with its errors prefixed. A child's exception becomes a failure, an empty list succeeds,
 * and progress from children is not forwarded on the composite's own stream.
 */
#include "daw/fakes/RecordingDAWFacade.h"

#include "daw/commands/LegacyCompositeCommand.h"
#include "daw/commands/NamedCommand.h"
#include "daw/commands/editing/PasteCommand.h"
#include "daw/commands/session/SaveSessionCommand.h"
#include "daw/commands/tempo/GetTempoCommand.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using Children = std::vector<std::unique_ptr<CommandBase>>;
using Operations = std::vector<std::string>;

// NamedCommand takes the command type, the name and the base class; the constructor only forwards
// the facade and the children it is given.
class TestComposite final
    : public NamedCommand<CommandType::trackPresetCommand, "TestComposite", LegacyCompositeCommand> {
public:
    TestComposite(std::shared_ptr<DAWFacade> facade, Children children)
        : NamedCommand(std::move(facade), std::move(children))
    {
    }
};

// Each child maps to one facade operation, in order saveSession, getTempo, paste, so operations()
// shows how far the composite ran.
Children threeChildren(const std::shared_ptr<DAWFacade>& fake)
{
    Children children;
    children.push_back(std::make_unique<SaveSessionCommand>(fake));
    children.push_back(std::make_unique<GetTempoCommand>(fake));
    children.push_back(std::make_unique<PasteCommand>(fake));
    return children;
}

TEST(LegacyCompositeCommandTest, RunsEveryChildInOrder)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    TestComposite composite(fake, threeChildren(fake));
    const auto result = run(composite.execute());
    EXPECT_EQ(result, CommandResult<void>::success());
    EXPECT_EQ(fake->operations(), (Operations{"saveSession", "getTempo", "paste"}));
}

// getTempo fails with "System Error: no session". The composite prefixes both texts with "Error in
// command result: ": the raw error as is, and the user error in its derived form "Error: no
// session". paste never runs.
TEST(LegacyCompositeCommandTest, StopsAtTheFirstFailingChild)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("getTempo", FakeAnswer::failure("System Error: no session"));
    TestComposite composite(fake, threeChildren(fake));
    const auto result = run(composite.execute());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "Error in command result: System Error: no session");
    EXPECT_EQ(result.userError(), "Error in command result: Error: no session");
    EXPECT_EQ(fake->operations(), (Operations{"saveSession", "getTempo"}));
}

// The exception's message is prefixed with "Error executing command: ", and no later child is
// called.
TEST(LegacyCompositeCommandTest, TurnsAChildsExceptionIntoAFailure)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("saveSession", FakeAnswer::exception("bridge gone"));
    TestComposite composite(fake, threeChildren(fake));
    const auto result = run(composite.execute());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "Error executing command: bridge gone");
    EXPECT_EQ(fake->operations(), (Operations{"saveSession"}));
}

TEST(LegacyCompositeCommandTest, EmptyCompositeSucceeds)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    TestComposite composite(fake, {});
    EXPECT_TRUE(run(composite.execute()).isSuccess());
    EXPECT_TRUE(fake->calls().empty());
}

// paste reports progress 0.5 and 1.0. processEvents delivers any queued events before the check,
// so an empty list shows nothing reached the composite's stream. The subscription is held so the
// listener stays attached.
TEST(LegacyCompositeCommandTest, PassesNoProgressOn)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("paste", FakeAnswer::success().reportingProgress({0.5, 1.0}));
    TestComposite composite(fake, threeChildren(fake));
    std::vector<double> seen;
    auto subscription = composite.progressStream().listen([&](double value) { seen.push_back(value); });
    run(composite.execute());
    processEvents();
    EXPECT_TRUE(seen.empty());
}

} // namespace
} // namespace tandrel::test
