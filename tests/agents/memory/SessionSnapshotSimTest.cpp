// The session snapshot against the DAW simulator: every query the snapshot makes, failing in
// turn, gives the fallback for that query and leaves the rest of the snapshot as it was.

#include "agents/memory/OptimizedSessionMemoryProvider.h"
#include "agents/memory/SessionInfoBuilder.h"

#include "FacadeSimTest.h"
#include "protools/ptsl/CommandId.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <functional>

namespace tandrel::test {
namespace {

using agents::SessionInfoBuilder;
using agents::SessionState;
using ptsl::CommandId;

// Exercises the session snapshot built by SessionInfoBuilder against the DAW simulator, with a
// three-track, six-clip session made fresh in SetUp. One test reads the simulator's request log to
// check that the twelve snapshot queries are asked in a fixed order. A table of FailingQuery cases
// makes each query fail in turn and compares the result with the working snapshot after that
// case's change. Between cases the simulator is reset and SetUp runs again, so no injected failure
// carries into the next case. Further tests check that a huge session is queried once per payload,
// that the name lookup asks one query, and that the default state has fixed values.
dawsim::SimAnswer failed()
{
    dawsim::SimAnswer answer;
    answer.status = 4;
    answer.progress = 0;
    answer.error = "E";
    return answer;
}

class SessionSnapshotSimTest : public FacadeSimTest {
protected:
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession("Snapshot Song");
        // The script's two arguments give the session's 3 tracks and 6 clips, which the first test
        // reads back as tracks.size() and clips.size().
        const auto generated = sim().runScript("dawsim.generate", {"3", "6"});
        ASSERT_EQ(generated.exitCode, 0) << generated.stderrText;
    }

    SessionState build()
    {
        // The fixture owns the facade; the builder only borrows it for the call.
        std::shared_ptr<DAWFacade> borrowed(std::shared_ptr<DAWFacade>(), &facade);
        return run(SessionInfoBuilder::build(borrowed));
    }
};

constexpr std::int32_t id(CommandId command)
{
    return static_cast<std::int32_t>(command);
}

// The expected order of the snapshot's queries. The first test compares the deduplicated request
// log with this list entry by entry, so a reordering in the builder must be made here too.
const std::vector<std::int32_t> kQueries{
    id(CommandId::GetSessionName),      id(CommandId::GetSessionSampleRate), id(CommandId::GetSessionBitDepth),
    id(CommandId::GetSessionAudioFormat), id(CommandId::GetTrackList),       id(CommandId::CId_GetClipList),
    id(CommandId::GetTransportState),   id(CommandId::GetTimelineSelection), id(CommandId::GetMemoryLocations),
    id(CommandId::GetEditModeOptions),  id(CommandId::GetPlaybackMode),      id(CommandId::GetRecordMode),
};

TEST_F(SessionSnapshotSimTest, AsksTheTwelveQueriesInOrderAndReadsTheSession)
{
    const auto state = build();

    std::vector<std::int32_t> asked;
    for (const auto& request : sim().requestLog())
        if (std::find(kQueries.begin(), kQueries.end(), request.commandId) != kQueries.end()
            && (asked.empty() || asked.back() != request.commandId))
            asked.push_back(request.commandId);
    EXPECT_EQ(asked, kQueries);

    EXPECT_EQ(state.name, "Snapshot Song");
    EXPECT_EQ(state.tracks.size(), 3u);
    EXPECT_EQ(state.clips.size(), 6u);
    EXPECT_EQ(SampleRate(state.sampleRate), SampleRate::rate48000);
    EXPECT_EQ(BitDepth(state.bitDepth), BitDepth::bit24);
    const auto json = state.toJson();
    EXPECT_EQ(json.at("sampleRate"), 48000);
    EXPECT_EQ(json.at("bitDepth"), "24");
    EXPECT_EQ(json.at("audioFormat"), "WAV");
    // The edit mode options are kept as the JSON the simulator returned, so only the presence of
    // its top-level key is checked.
    EXPECT_TRUE(json.at("editModeOptions").contains("edit_mode_options"));

    std::string text;
    state.appendJsonText(text);
    // The text form must be exactly the dump of the JSON form, so the two serialisations cannot
    // drift apart.
    EXPECT_EQ(text, json::dumpSafe(json));
}

// One row of the failure table: the query to fail, how the working snapshot should change, and a
// guard that the working value is not already the fallback, since otherwise a case would pass with
// nothing tested.
struct FailingQuery {
    const char* name;
    CommandId command;
    // The snapshot expected when only this query fails, from the one where none fails.
    std::function<SessionState(SessionState)> expected;
    // The part of the working snapshot that must differ from the fallback, so the case shows something.
    std::function<bool(const SessionState&)> differsFromFallback;
};

// The expected-state function for queries whose failure throws away the whole snapshot. It ignores
// the working snapshot and returns the builder's default.
SessionState defaultState(const SessionState&)
{
    return SessionInfoBuilder::defaultState();
}

// The guard paired with defaultState: the working snapshot must differ from the default somewhere,
// or those cases could not tell a fallback from a success.
bool notDefault(const SessionState& s)
{
    return !(s == SessionInfoBuilder::defaultState());
}

// The first seven rows fall back to the whole default state, so a failed name, format, track, clip
// or marker query loses every other field too. The last five reset only their own field and keep
// the rest of the working snapshot.
const std::vector<FailingQuery> kFailingQueries{
    {"name", CommandId::GetSessionName, defaultState, notDefault},
    {"sampleRate", CommandId::GetSessionSampleRate, defaultState, notDefault},
    {"bitDepth", CommandId::GetSessionBitDepth, defaultState, notDefault},
    {"audioFormat", CommandId::GetSessionAudioFormat, defaultState, notDefault},
    {"tracks", CommandId::GetTrackList, defaultState, notDefault},
    {"clips", CommandId::CId_GetClipList, defaultState, notDefault},
    {"markers", CommandId::GetMemoryLocations, defaultState, notDefault},
    {"transportState", CommandId::GetTransportState,
     [](SessionState s) {
         s.transportState = "unknown";
         return s;
     },
     [](const SessionState& s) { return s.transportState != "unknown"; }},
    {"selection", CommandId::GetTimelineSelection,
     [](SessionState s) {
         s.timeLineSelectionTicks.reset();
         return s;
     },
     [](const SessionState& s) { return s.timeLineSelectionTicks.has_value(); }},
    {"editModeOptions", CommandId::GetEditModeOptions,
     [](SessionState s) {
         s.editModeOptions.reset();
         return s;
     },
     [](const SessionState& s) { return s.editModeOptions.has_value(); }},
    {"playbackModes", CommandId::GetPlaybackMode,
     [](SessionState s) {
         s.playbackModes.clear();
         return s;
     },
     [](const SessionState& s) { return !s.playbackModes.empty(); }},
    {"recordMode", CommandId::GetRecordMode,
     [](SessionState s) {
         s.recordMode = RecordMode::unknown;
         return s;
     },
     [](const SessionState& s) { return RecordMode(s.recordMode) != RecordMode::unknown; }},
};

TEST_F(SessionSnapshotSimTest, EachFailingQueryGivesItsFallback)
{
    const auto working = build();
    for (const auto& c : kFailingQueries) {
        SCOPED_TRACE(c.name);
        // ASSERT inside the loop stops the whole test at the first case whose working value
        // already equals its fallback, so the later cases are not run.
        ASSERT_TRUE(c.differsFromFallback(working));
        // Several failures, in case the query is asked more than once (pages, retries).
        sim().inject(id(c.command), std::vector<dawsim::SimAnswer>(4, failed()));
        const auto state = build();
        // Comparing JSON forms instead of the states makes a mismatch print as readable JSON in
        // the failure message.
        EXPECT_EQ(state.toJson(), c.expected(working).toJson());
        sim().reset();
        // SetUp runs again after the reset to rebuild the same session. The next assertion checks
        // that the rebuilt session matches the first one, which the remaining cases rely on.
        SetUp();
        ASSERT_EQ(build().toJson(), working.toJson()) << "the simulator did not come back to the working session";
    }
}

TEST_F(SessionSnapshotSimTest, TheTurnsStateOfAHugeSessionIsBuiltOnceAndStaysWithinItsSize)
{
    // This runs after SetUp's small session, and the later assertion that the name is still
    // "Snapshot Song" shows the script adds to the open session instead of making a new one.
    const auto generated = sim().runScript("dawsim.generate", {"40", "10000"});
    ASSERT_EQ(generated.exitCode, 0) << generated.stderrText;
    std::shared_ptr<DAWFacade> borrowed(std::shared_ptr<DAWFacade>(), &facade);
    agents::OptimizedSessionMemoryProvider provider(borrowed);
    // Requests already logged by SetUp and the generate script are skipped by starting the count
    // from here.
    const std::size_t asked = sim().requestLog().size();

    const auto payload = run(provider.createUpdatePayload());
    const std::string text = payload.toJsonText();
    EXPECT_LE(text.size(), agents::kSessionStateMaxBytes);
    ASSERT_TRUE(payload.sessionStateCut.has_value());
    EXPECT_GE(payload.sessionStateCut->at("clips").at("total").get<std::size_t>(), 10000u);
    // shown equals the length of the clip list in fullSessionState, so the payload's own list is
    // the cut one, not a full copy beside a summary.
    EXPECT_EQ(payload.sessionStateCut->at("clips").at("shown").get<std::size_t>(),
              payload.fullSessionState.clips.size());
    EXPECT_EQ(payload.fullSessionState.name, "Snapshot Song");

    // One snapshot: each of the twelve queries asked once (a long list may come in pages).
    const auto log = sim().requestLog();
    // Only the name query is counted because list queries may be paged into several requests. One
    // name request means the payload built the snapshot once.
    const auto nameQueries = std::count_if(log.begin() + static_cast<std::ptrdiff_t>(asked), log.end(),
                                           [](const auto& request) { return request.commandId == id(CommandId::GetSessionName); });
    EXPECT_EQ(nameQueries, 1);
}

TEST_F(SessionSnapshotSimTest, TheSessionNameAloneTakesOneQuery)
{
    std::shared_ptr<DAWFacade> borrowed(std::shared_ptr<DAWFacade>(), &facade);
    const std::size_t asked = sim().requestLog().size();
    EXPECT_EQ(run(SessionInfoBuilder::sessionName(borrowed)), "Snapshot Song");
    const auto log = sim().requestLog();
    std::vector<std::int32_t> queries;
    for (std::size_t i = asked; i < log.size(); ++i)
        if (std::find(kQueries.begin(), kQueries.end(), log[i].commandId) != kQueries.end())
            queries.push_back(log[i].commandId);
    // Any other snapshot query in the log after the starting point would make this vector longer
    // and fail the test.
    EXPECT_EQ(queries, (std::vector<std::int32_t>{id(CommandId::GetSessionName)}));
}

TEST_F(SessionSnapshotSimTest, DefaultStateHasTheDocumentedValues)
{
    // One failed name answer is enough here because a failed name gives the whole default state,
    // as the failure table above shows.
    sim().inject(id(CommandId::GetSessionName), {failed()});
    const auto json = build().toJson();
    EXPECT_EQ(json.at("name"), "");
    EXPECT_EQ(json.at("audioFormat"), "WAV");
    EXPECT_EQ(json.at("bitDepth"), "16");
    EXPECT_EQ(json.at("sampleRate"), 44100);
    EXPECT_EQ(json.at("transportState"), "unknown");
    EXPECT_EQ(json.at("recordMode"), "unknown");
    // An empty selection serialises as an empty object, while absent edit mode options serialise
    // as null. The two fallbacks have different JSON forms.
    EXPECT_EQ(json.at("timeLineSelectionTicks"), Json::object());
    EXPECT_TRUE(json.at("editModeOptions").is_null());
    EXPECT_TRUE(json.at("tracks").empty());
    EXPECT_TRUE(json.at("playbackModes").empty());
}

} // namespace
} // namespace tandrel::test
