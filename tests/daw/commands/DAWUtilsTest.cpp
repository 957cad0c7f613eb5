/*
 * Tests DAWUtils, helpers that each call one facade operation and reduce its outcome to a plain
 * value. Queries give their value or std::nullopt on failure, and getTransportState gives
 * TransportState::unknown instead of nothing. Actions give a bool telling whether the call worked.
 * Exceptions from the facade are not caught. Scripting an operation more than once queues answers
 * that the fake hands out one per call; once the queue is used up, it gives its default answer.
 */
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/TestSupport.h"

#include "daw/commands/utility/DAWUtils.h"

#include "core/errors/AppError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using Operations = std::vector<std::string>;

// The first call takes the scripted recording state; the second takes the failure and maps it to
// unknown, so callers never see an empty optional.
TEST(DAWUtilsTest, GetTransportStateIsNeverAbsent)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("getTransportState", FakeAnswer::withValue(TransportState::recording));
    fake->script("getTransportState", FakeAnswer::failure("down"));
    EXPECT_EQ(run(DAWUtils::getTransportState(fake)), TransportState::recording);
    EXPECT_EQ(run(DAWUtils::getTransportState(fake)), TransportState::unknown);
}

TEST(DAWUtilsTest, QueriesGiveTheirValueOrNothing)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    Track kick;
    kick.name = "Kick";
    fake->script("getTracks", FakeAnswer::withValue(std::vector<Track>{kick}));
    fake->script("getTracks", FakeAnswer::failure("no session"));
    EXPECT_EQ(run(DAWUtils::getTracks(fake)), std::vector<Track>{kick});
    EXPECT_EQ(run(DAWUtils::getTracks(fake)), std::nullopt);

    // The second call falls back to the default answer, an empty list; a successful empty query is
    // kept apart from a failed one, which gives nullopt.
    fake->script("getMarkers", FakeAnswer::failure("no session"));
    EXPECT_EQ(run(DAWUtils::getMarkers(fake)), std::nullopt);
    EXPECT_EQ(run(DAWUtils::getMarkers(fake)), std::vector<Marker>{});

    fake->script("getClipList", FakeAnswer::failure("no session"));
    EXPECT_EQ(run(DAWUtils::getClips(fake)), std::nullopt);
    EXPECT_EQ(run(DAWUtils::getClips(fake)), std::vector<Clip>{});
}

// The unscripted first call succeeds, the scripted one fails to nullopt, and calls()[0] shows the
// helper always asks for the selection in barsBeats.
TEST(DAWUtilsTest, TimelineSelectionIsAskedInBarsBeats)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    EXPECT_TRUE(run(DAWUtils::getTimeLineSelectionBarBeats(fake)).has_value());
    fake->script("getTimelineSelection", FakeAnswer::failure("no session"));
    EXPECT_FALSE(run(DAWUtils::getTimeLineSelectionBarBeats(fake)).has_value());
    EXPECT_EQ(fake->calls()[0].arguments, (Json{{"type", "barsBeats"}}));
}

struct ActionCase {
    std::string name;
    std::string operation;
    // Runs one DAWUtils action on the given facade and yields whether it worked.
    std::function<QCoro::Task<bool>(std::shared_ptr<DAWFacade>)> action;
    Json arguments;
};

void PrintTo(const ActionCase& c, std::ostream* out)
{
    *out << c.name;
}

class DAWUtilsActionTest : public ::testing::TestWithParam<ActionCase> { };

// The first call meets the scripted refusal and gives false, the second gets the default answer
// and gives true. Both calls are recorded, and the second one's arguments are checked.
TEST_P(DAWUtilsActionTest, TellsWhetherItWorked)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script(GetParam().operation, FakeAnswer::failure("refused"));
    EXPECT_FALSE(run(GetParam().action(fake)));
    EXPECT_TRUE(run(GetParam().action(fake)));
    ASSERT_EQ(fake->operations(), (Operations{GetParam().operation, GetParam().operation}));
    EXPECT_EQ(fake->calls()[1].arguments, GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DAWUtilsActionTest,
    ::testing::Values(ActionCase{"SelectClipByName", "selectClipByName",
                                 [](std::shared_ptr<DAWFacade> f) {
                                     return DAWUtils::selectClipByName(std::move(f), "Gtr_01");
                                 },
                                 Json{{"clipName", "Gtr_01"}}},
                      ActionCase{"SetMainCounterFormat", "setMainCounterFormat",
                                 [](std::shared_ptr<DAWFacade> f) {
                                     return DAWUtils::setMainCounterFormat(std::move(f),
                                                                           TimelineLocationType::minutesSeconds);
                                 },
                                 Json{{"type", "minutesSeconds"}}},
                      ActionCase{"SetEditModeOption", "setEditModeOption",
                                 [](std::shared_ptr<DAWFacade> f) { return DAWUtils::setEditModeOption(std::move(f)); },
                                 Json::parse(R"({"option":"linkTrackAndEditSelection","value":true})")},
                      ActionCase{"SelectTracksByName", "selectTracksByName",
                                 [](std::shared_ptr<DAWFacade> f) {
                                     return DAWUtils::selectTracksByName(std::move(f), {"A", "B"});
                                 },
                                 Json::parse(R"({"trackNames":["A","B"],"select":true})")}),
    [](const auto& info) { return info.param.name; });

// An exception answer is raised as AppError through run, instead of being turned into nullopt like
// a failure.
TEST(DAWUtilsTest, ExceptionsReachTheCaller)
{
    auto fake = std::make_shared<RecordingDAWFacade>();
    fake->script("getTracks", FakeAnswer::exception("bad answer"));
    EXPECT_THROW(run(DAWUtils::getTracks(fake)), AppError);
}

} // namespace
} // namespace tandrel::test
