/*
 * Runs three checks on every row of the command table, each as a parameterized test named after
 * the class. A successful run must make exactly the expected facade calls, in order and with
 * matching arguments. A facade failure must come back with its message intact. arguments() must
 * equal the class's entry in a checked-in golden JSON file. Two table-level tests check that the
 * table covers 87 distinct classes and command types, and that the golden file holds no name
 * absent from the table, or rewrite that file when TANDREL_WRITE_GOLDEN is set.
 */
#include "CommandCases.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace tandrel::test {
namespace {

std::string goldenPath()
{
    return sourceDir() + "/tests/daw/commands/golden/arguments.json";
}

Json readGolden()
{
    std::ifstream in(goldenPath());
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

class CommandClassesTest : public ::testing::TestWithParam<CommandCase> { };

TEST_P(CommandClassesTest, CallsItsFacadeOperationWithItsArguments)
{
    const auto& c = GetParam();
    auto fake = std::make_shared<RecordingDAWFacade>();
    if (c.prepare)
        c.prepare(*fake);
    auto command = c.make(fake);

    EXPECT_EQ(command->className(), c.className);
    // The command type is named after the facade operation that run calls.
    const std::string operation(enumName(command->commandType()));
    // The operation is the enum name of commandType(), and it must be the operation of exactly one
    // expected call. Queries made before it, such as getTransportState, don't count toward that
    // one.
    EXPECT_EQ(std::count_if(c.expectedCalls.begin(), c.expectedCalls.end(),
                            [&](const FakeCall& call) { return call.operation == operation; }),
              1);

    const auto result = run(command->executeAsJson());

    EXPECT_TRUE(result.isSuccess()) << result.toString();
    ASSERT_EQ(fake->calls().size(), c.expectedCalls.size()) << ::testing::PrintToString(fake->operations());
    for (std::size_t i = 0; i < c.expectedCalls.size(); ++i) {
        EXPECT_EQ(fake->calls()[i].operation, c.expectedCalls[i].operation);
        EXPECT_EQ(fake->calls()[i].arguments.dump(), c.expectedCalls[i].arguments.dump())
            << "call " << fake->calls()[i].operation;
    }
}

TEST_P(CommandClassesTest, ReturnsTheFacadeFailureUnchanged)
{
    const auto& c = GetParam();
    auto fake = std::make_shared<RecordingDAWFacade>();
    if (c.prepare)
        c.prepare(*fake);
    auto command = c.make(fake);
    const std::string operation(enumName(command->commandType()));
    // Only the main operation is made to fail. The answers from prepare still hold, so
    // preconditions pass and the failure comes from run. The expectations below show userError as
    // the same message with the "System Error: " prefix replaced by "Error: ".
    fake->script(operation, FakeAnswer::failure("System Error: " + operation + " refused"));

    const auto result = run(command->executeAsJson());

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "System Error: " + operation + " refused");
    EXPECT_EQ(result.userError(), "Error: " + operation + " refused");
    EXPECT_FALSE(result.result().has_value());
}

TEST_P(CommandClassesTest, ArgumentsMatchTheGoldenFile)
{
    const auto& c = GetParam();
    auto command = c.make(std::make_shared<RecordingDAWFacade>());
    const Json golden = readGolden();
    ASSERT_TRUE(golden.contains(c.className)) << c.className;
    // Compared as text so the key order counts too.
    EXPECT_EQ(command->arguments().dump(), golden.at(c.className).dump());
}

INSTANTIATE_TEST_SUITE_P(AllCommands, CommandClassesTest, ::testing::ValuesIn(commandCases()),
                         [](const auto& info) { return info.param.className; });

TEST(CommandClassesTable, CoversEveryCommandClassOnce)
{
    std::set<std::string> names;
    std::set<CommandType> types;
    auto fake = std::make_shared<RecordingDAWFacade>();
    for (const auto& c : commandCases()) {
        names.insert(c.className);
        types.insert(c.make(fake)->commandType());
    }
    // Sets drop duplicates, so these counts check that the table's class names, and the types its
    // commands report, are each distinct, 87 of them.
    EXPECT_EQ(names.size(), 87u);
    EXPECT_EQ(types.size(), 87u);
    // The two left over belong to the track-preset commands.
    for (auto type : enumValues<CommandType>()) {
        if (!types.count(type)) {
            EXPECT_TRUE(type == CommandType::deleteTracksCommand || type == CommandType::trackPresetCommand)
                << enumName(type);
        }
    }
}

// The golden file from the current code; written when TANDREL_WRITE_GOLDEN=1 is set (review the
// difference before keeping it).
void writeGolden()
{
    Json golden = Json::object();
    auto fake = std::make_shared<RecordingDAWFacade>();
    for (const auto& c : commandCases())
        golden[c.className] = c.make(fake)->arguments();
    std::ofstream out(goldenPath());
    ASSERT_TRUE(out << golden.dump(2) << "\n") << "could not write " << goldenPath();
}

TEST(CommandClassesTable, GoldenFileHoldsNoStaleEntries)
{
    // getenv only checks that the variable exists, so any value, even "0", makes this test write
    // the file instead of checking it.
    if (std::getenv("TANDREL_WRITE_GOLDEN")) {
        // Writing is not a comparison: the case shows as skipped, never as passed.
        writeGolden();
        if (!HasFailure())
            GTEST_SKIP() << "wrote " << goldenPath() << "; review the difference and run again without TANDREL_WRITE_GOLDEN";
        return;
    }
    std::set<std::string> names;
    for (const auto& c : commandCases())
        names.insert(c.className);
    const Json golden = readGolden();
    for (const auto& [name, arguments] : golden.items())
        EXPECT_TRUE(names.count(name)) << name;
}

} // namespace
} // namespace tandrel::test
