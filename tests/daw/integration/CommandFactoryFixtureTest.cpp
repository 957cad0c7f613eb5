// Operation maps from the fixture file against what the factory makes of them: the command's
// class and arguments, the error text, or nothing.

#include "daw/integration/CommandFactory.h"

#include "daw/commands/Command.h"
#include "daw/fakes/RecordingDAWFacade.h"

#include "core/errors/AppError.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

// One entry of the fixture file: the name feeds the test name and printing, and the whole JSON
// object is kept because its keys decide which branch of the test checks it.
struct FactoryCase {
    std::string name;
    Json fixture;
};

// gtest finds this by argument-dependent lookup when it prints a parameter; printing only the name
// keeps the whole fixture JSON out of failure output.
void PrintTo(const FactoryCase& c, std::ostream* out)
{
    *out << c.name;
}

// A missing file yields no cases instead of throwing, so the suite instantiates nothing and the
// HasCases test below is what fails; each entry must have a "name", or at() throws while the suite
// is being registered.
std::vector<FactoryCase> loadCases()
{
    std::ifstream in(sourceDir() + "/tests/daw/integration/fixtures/operation_maps.json");
    if (!in)
        return {};
    const Json all = Json::parse(in);
    std::vector<FactoryCase> cases;
    for (const auto& fixture : all)
        cases.push_back({fixture.at("name").get<std::string>(), fixture});
    return cases;
}

// gtest allows only letters, digits and underscores in parameter names, so every other character
// becomes '_': "track create/Audio" becomes "track_create_Audio".
std::string testName(const testing::TestParamInfo<FactoryCase>& info)
{
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The first cast that succeeds names the type, so the specific names are tried before AppError;
// any other exception is reported as "std::exception".
std::string errorTypeOf(const std::exception& error)
{
    if (dynamic_cast<const FormatError*>(&error))
        return "FormatError";
    if (dynamic_cast<const ArgumentError*>(&error))
        return "ArgumentError";
    if (dynamic_cast<const AppError*>(&error))
        return "AppError";
    return "std::exception";
}

class CommandFactoryFixtureTest : public testing::TestWithParam<FactoryCase> {};

// The fixture's shape picks the expectation: a "command" key wants a built command with that class
// and arguments, a "none" key wants no command and a not-found log line, and anything else wants
// an error, matched either exactly ("error") or by prefix ("errorStartsWith"), plus its type.
TEST_P(CommandFactoryFixtureTest, BuildsWhatTheFixtureSays)
{
    const Json& fixture = GetParam().fixture;
    auto facade = std::make_shared<RecordingDAWFacade>();
    LogCapture log;

    std::unique_ptr<CommandBase> command;
    std::optional<std::string> errorText;
    std::string errorType;
    try {
        // Any std::exception is recorded rather than failing the test here, so the error branch
        // can compare its text and type.
        command = run(CommandFactory::createCommand(fixture.at("operation"), facade));
    } catch (const std::exception& error) {
        errorText = error.what();
        errorType = errorTypeOf(error);
    }

    if (fixture.contains("command")) {
        ASSERT_FALSE(errorText) << *errorText;
        ASSERT_TRUE(command) << "no command";
        EXPECT_EQ(command->className(), fixture.at("command").get<std::string>());
        // Keys in order; -6 and -6.0 count as the same number.
        EXPECT_EQ(command->arguments(), fixture.at("arguments"))
            << "got " << command->arguments().dump() << "\nwant " << fixture.at("arguments").dump();
        // The built command must keep the very facade it was given, not a copy.
        EXPECT_EQ(command->facadePtr(), facade);
    } else if (fixture.contains("none")) {
        ASSERT_FALSE(errorText) << *errorText;
        EXPECT_FALSE(command) << "got " << command->className();
        EXPECT_TRUE(log.contains("❌ Command not found for operation: ")) << log.text();
    } else {
        ASSERT_TRUE(errorText) << "built " << (command ? std::string(command->className()) : "nothing");
        if (fixture.contains("error"))
            EXPECT_EQ(*errorText, fixture.at("error").get<std::string>());
        else
            EXPECT_EQ(errorText->rfind(fixture.at("errorStartsWith").get<std::string>(), 0), 0u) << *errorText;
        EXPECT_EQ(errorType, fixture.at("errorType").get<std::string>());
    }

    // Building never reaches the DAW.
    EXPECT_TRUE(facade->calls().empty());

    const auto logText = log.text();
    // "logs" and "noLogs" are optional; value() falls back to an empty array, so a fixture without
    // them checks no log lines.
    for (const auto& line : fixture.value("logs", Json::array()))
        EXPECT_TRUE(log.contains(line.get<std::string>())) << "missing: " << line << "\n" << logText;
    for (const auto& piece : fixture.value("noLogs", Json::array()))
        EXPECT_FALSE(log.contains(piece.get<std::string>())) << "unexpected: " << piece << "\n" << logText;
}

// loadCases runs when the suite is registered, before any test starts.
INSTANTIATE_TEST_SUITE_P(OperationMaps, CommandFactoryFixtureTest, testing::ValuesIn(loadCases()), testName);

// Without this, a missing or emptied fixture file would pass silently with zero instantiated
// cases.
TEST(CommandFactoryFixtureFile, HasCases)
{
    EXPECT_GT(loadCases().size(), 100u);
}

} // namespace
} // namespace tandrel::test
