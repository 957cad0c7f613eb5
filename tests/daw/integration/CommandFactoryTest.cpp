// The factory beyond single maps: the track-name rule, and what the built commands do when run.

#include "daw/integration/CommandFactory.h"

#include "daw/commands/Command.h"
#include "daw/fakes/RecordingDAWFacade.h"

#include "core/errors/AppError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using Names = std::vector<std::string>;

// One row of the track-name table: a label for failures, the request, and the names expected back.
struct TrackNamesCase {
    const char* name;
    Json data;
    Names expected;
};

// A "trackNames" array wins over "name", even when empty; a "trackNames" that is not an array is
// ignored in favour of "name"; a null or missing "name" gives no names.
TEST(CommandFactoryTrackNames, FollowTheListThenTheName)
{
    const TrackNamesCase cases[] = {
        {"list wins", Json{{"trackNames", {"Kick", "Snare"}}, {"name", "Bass"}}, {"Kick", "Snare"}},
        {"empty list wins", Json{{"trackNames", Json::array()}, {"name", "Bass"}}, {}},
        {"name alone", Json{{"name", "Bass"}}, {"Bass"}},
        {"list not a list", Json{{"trackNames", "Kick"}, {"name", "Bass"}}, {"Bass"}},
        {"null name", Json{{"name", nullptr}}, {}},
        {"nothing", Json::object(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandFactory::_getTrackNames(c.data), c.expected) << c.name;
}

// Non-text list elements, a non-text name and input that is not an object all throw FormatError
// rather than being skipped.
TEST(CommandFactoryTrackNames, RefuseValuesThatAreNotTexts)
{
    EXPECT_THROW(CommandFactory::_getTrackNames(Json{{"trackNames", {"Kick", 1}}}), FormatError);
    EXPECT_THROW(CommandFactory::_getTrackNames(Json{{"name", true}}), FormatError);
    EXPECT_THROW(CommandFactory::_getTrackNames(Json::array()), FormatError);
}

// Builds the command of `data` and runs it against a recording facade.
std::vector<FakeCall> runBuilt(Json data)
{
    auto facade = std::make_shared<RecordingDAWFacade>();
    auto command = run(CommandFactory::createCommand(std::move(data), facade));
    // ADD_FAILURE is used because ASSERT macros can only return from functions that return void,
    // and this one returns the calls.
    if (!command) {
        ADD_FAILURE() << "no command";
        return {};
    }
    const auto result = run(command->executeAsJson());
    EXPECT_TRUE(result.isSuccess()) << result.toString();
    return facade->calls();
}

// Exactly one facade call is expected, and the arguments are compared as dumped text so no extra
// key can slip through.
TEST(CommandFactoryRuns, SaveSessionAsSavesUnderTheNewName)
{
    // "saveSessionAs" also holds "save": it must not save in place and report success.
    const auto calls = runBuilt(Json{{"operationType", "session"}, {"action", "saveSessionAs"}, {"name", "Take 2"}});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, "saveSessionAs");
    EXPECT_EQ(calls[0].arguments.dump(), R"({"sessionSaveAsName":"Take 2"})");
}

// The agent's "AIFF" reaches the facade lower-cased, as params.fileType "aiff".
TEST(CommandFactoryRuns, CreateSessionTakesTheAgentsAudioFormat)
{
    const auto calls = runBuilt(
        Json{{"operationType", "session"}, {"action", "createSession"}, {"name", "Song"}, {"audioFormat", "AIFF"}});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, "createSession");
    EXPECT_EQ(calls[0].arguments.at("params").at("fileType"), "aiff");
}

// An integer -6 in the request must arrive as a volume readable as the double -6.0.
TEST(CommandFactoryRuns, AnIntegerVolumeReachesTheFacadeAsItsValue)
{
    const auto calls = runBuilt(Json{{"operationType", "track"},
                                     {"action", "update"},
                                     {"name", "Bass"},
                                     {"type", "audio"},
                                     {"updateType", {{"trackUpdateAction", "volume"}, {"value", -6}}}});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, "setTrackVolume");
    EXPECT_EQ(calls[0].arguments.at("volume").get<double>(), -6.0);
}

// Missing names, a null name, and an empty list that overrides "Bass" all leave no names; the
// factory still builds a delete command, which fails when run without any facade call.
TEST(CommandFactoryRuns, RemoveWithoutATrackNameFailsAndDeletesNothing)
{
    const Json withoutName[] = {
        Json{{"operationType", "track"}, {"action", "remove"}},
        Json{{"operationType", "track"}, {"action", "remove"}, {"name", nullptr}},
        Json{{"operationType", "track"}, {"action", "remove"}, {"trackNames", Json::array()}, {"name", "Bass"}},
    };
    for (const auto& data : withoutName) {
        auto facade = std::make_shared<RecordingDAWFacade>();
        auto command = run(CommandFactory::createCommand(data, facade));
        ASSERT_TRUE(command) << data.dump();
        EXPECT_EQ(command->commandType(), CommandType::deleteTracksCommand);
        const auto result = run(command->executeAsJson());
        EXPECT_FALSE(result.isSuccess()) << data.dump();
        EXPECT_EQ(result.error(), "No track name given") << data.dump();
        EXPECT_TRUE(facade->calls().empty()) << data.dump();
    }
}

// Two builds from the same request must not share a progress stream, so one command's progress
// never shows up in another's.
TEST(CommandFactoryRuns, EachCommandHasItsOwnProgress)
{
    auto facade = std::make_shared<RecordingDAWFacade>();
    const Json data{{"operationType", "editing"}, {"action", "undo"}};
    auto first = run(CommandFactory::createCommand(data, facade));
    auto second = run(CommandFactory::createCommand(data, facade));
    ASSERT_TRUE(first && second);
    EXPECT_NE(&first->progressStream(), &second->progressStream());
    EXPECT_EQ(first->commandType(), CommandType::undo);
}

} // namespace
} // namespace tandrel::test
