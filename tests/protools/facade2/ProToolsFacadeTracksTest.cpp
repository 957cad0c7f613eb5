// Track operations of the facade against the DAW simulator, through the real bridge library and
// the osascript stand-in.

#include "FacadeSimTest.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace tandrel::test {
namespace {

using dawsim::ScriptAnswer;
using dawsim::SimAnswer;

// Command numbers that `inject` and `bodiesOf` are keyed by; they select which request's answers
// are queued or whose bodies are read back.
constexpr int kGetTrackList = 3;
constexpr int kCreateNewTracks = 72;
constexpr int kSelectTracksByName = 73;
constexpr int kSetTrackInactiveState = 93;
constexpr int kSetTrackHiddenState = 92;

// A copy of the object with the patch applied; a null in the patch removes that key.
Json patched(Json object, const Json& patch)
{
    // Applies the patch with JSON merge-patch rules: nested objects merge key by key and other
    // values replace. For example, `patched(base, {{"type", nullptr}})` gives `base` without
    // "type".
    object.merge_patch(patch);
    return object;
}

class TracksTest : public FacadeSimTest {
protected:
    // A failed listing is recorded as a non-fatal expectation carrying its error text, and an
    // empty list comes back, so the caller's size assertion fails next.
    std::vector<Track> tracks()
    {
        auto result = run(facade.getTracks({}));
        EXPECT_TRUE(result.isSuccess()) << result.error().value_or("");
        return result.result().value_or(std::vector<Track>{});
    }

    // Returns the first track with exactly this name, or nullptr. The pointer points into `list`,
    // so it is only valid while that vector lives.
    const Track* find(const std::vector<Track>& list, const std::string& name)
    {
        for (const auto& track : list)
            if (track.name == name)
                return &track;
        return nullptr;
    }

    // Defaults to a mono audio track on a samples timebase. A failed ASSERT here only leaves this
    // helper, so the calling test carries on after the failure is recorded.
    void create(const std::string& name, TrackType type = TrackType::audio, TrackFormat format = TrackFormat::mono,
                Timebase timebase = Timebase::samples)
    {
        const auto result = run(facade.createTrack(name, type, format, timebase, {}));
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
    }

    // Answers the next track listing with this response body.
    void answerListing(const Json& body)
    {
        SimAnswer answer;
        answer.body = body.dump();
        sim().inject(kGetTrackList, {answer});
    }
};

// Tracks list in creation order, and each one has a non-empty id and no parent folder.
TEST_F(TracksTest, CreatedTracksAreListedInOrderWithTheirKinds)
{
    create("Vocal");
    create("Keys", TrackType::instrument, TrackFormat::stereo, Timebase::ticks);
    create("Drum Bus", TrackType::aux, TrackFormat::stereo, Timebase::samples);

    const auto list = tracks();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Vocal");
    EXPECT_EQ(list[0].type, TrackType::audio);
    EXPECT_EQ(list[0].format, TrackFormat::mono);
    EXPECT_EQ(list[0].timebase, Timebase::samples);
    EXPECT_EQ(list[1].name, "Keys");
    EXPECT_EQ(list[1].type, TrackType::instrument);
    EXPECT_EQ(list[1].format, TrackFormat::stereo);
    EXPECT_EQ(list[1].timebase, Timebase::ticks);
    EXPECT_EQ(list[2].type, TrackType::aux);
    for (const auto& track : list) {
        EXPECT_FALSE(track.id.empty());
        EXPECT_EQ(track.parentFolderName, "");
        EXPECT_EQ(track.parentFolderId, "");
    }
    // The first CreateNewTracks body is compared as exact text, so key order, two-space
    // indentation, the zero pagination and the "last" insertion point all matter.
    EXPECT_EQ(bodiesOf(kCreateNewTracks).front(), R"({
  "number_of_tracks": 1,
  "track_name": "Vocal",
  "track_format": "TF_Mono",
  "track_type": "TT_Audio",
  "track_timebase": "TTB_Samples",
  "pagination_request": {
    "limit": 0,
    "offset": 0
  },
  "insertion_point_position": "TIPoint_Last"
})");
}

TEST_F(TracksTest, RenameMuteSoloAndSelectShowInTheListing)
{
    create("Vocal");
    create("Guitar");
    create("Bass");

    // Later calls use "Lead Vox", so the rename must already be in effect for them.
    ASSERT_TRUE(run(facade.renameTrack("Vocal", "Lead Vox", {})).isSuccess());
    ASSERT_TRUE(run(facade.muteTracks({"Lead Vox", "Bass"}, true, {})).isSuccess());
    ASSERT_TRUE(run(facade.soloTracks({"Guitar"}, true, {})).isSuccess());
    // Selecting with true replaces the selection (SM_Replace), and selecting with false subtracts
    // from it (SM_Subtract), as the two recorded bodies show.
    ASSERT_TRUE(run(facade.selectTracksByName({"Guitar", "Bass"}, true, {})).isSuccess());
    ASSERT_TRUE(run(facade.selectTracksByName({"Bass"}, false, {})).isSuccess());
    ASSERT_TRUE(run(facade.recordSafeEnableTracks({"Bass"}, true, {})).isSuccess());

    const auto list = tracks();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Lead Vox");
    EXPECT_TRUE(list[0].isMuted);
    EXPECT_FALSE(list[0].isSoloed);
    EXPECT_FALSE(list[0].isSelected);
    EXPECT_TRUE(list[1].isSoloed);
    EXPECT_TRUE(list[1].isSelected); // taking Bass out leaves Guitar selected
    EXPECT_TRUE(list[2].isMuted);
    EXPECT_FALSE(list[2].isSelected);
    // Record-safe is not a field of Track, so it is read from the simulator's model.
    EXPECT_TRUE(modelTrack("Bass").at("record_safe").get<bool>());

    const auto selections = bodiesOf(kSelectTracksByName);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_NE(selections[0].find("\"SM_Replace\""), std::string::npos);
    EXPECT_NE(selections[1].find("\"SM_Subtract\""), std::string::npos);
}

TEST_F(TracksTest, RequestsTheHostRefusesComeBackAsItsFailure)
{
    create("Vocal");
    create("Bass");

    // Renaming onto a name that is already taken, and muting an unknown track, are refused by the
    // host; each error starts with the PTSL command's name.
    const auto rename = run(facade.renameTrack("Vocal", "Bass", {}));
    EXPECT_FALSE(rename.isSuccess());
    EXPECT_EQ(rename.error().value_or("").rfind("RenameTargetTrack failed with error: ", 0), 0u);

    const auto mute = run(facade.muteTracks({"Nobody"}, true, {}));
    EXPECT_FALSE(mute.isSuccess());
    EXPECT_EQ(mute.error().value_or("").rfind("SetTrackMuteState failed with error: ", 0), 0u);
}

TEST_F(TracksTest, AFailedListingIsAFailureNotAnEmptySession)
{
    create("Vocal");
    // The listing is answered with status 4 and an error body, even though a track exists.
    sim().inject(kGetTrackList, {SimAnswer{4, 0, "", "", R"({"command_error_type":"PT_UnknownError"})", 0, {}, {}}});

    const auto result = run(facade.getTracks({}));

    EXPECT_FALSE(result.isSuccess());
    // A failed listing carries no vector at all, not an empty one, so callers cannot mistake it
    // for an empty session.
    EXPECT_FALSE(result.result().has_value());
    EXPECT_EQ(result.error(), R"(GetTracks failed with error: {"command_error_type":"PT_UnknownError"})");
}

// Each case patches one field of a well-formed item and checks how the facade reads it.
TEST_F(TracksTest, ListingVariantsAreReadAsProToolsWritesThem)
{
    const Json base = {{"id", "t1"}, {"name", "Vox"}, {"type", "TT_Audio"}, {"format", "TF_Mono"},
                       {"timebase", "TTB_Samples"}};
    struct Case {
        const char* what;
        Json item;
        std::function<void(const Track&)> check;
    };
    // A known format with no enum value (TF_LCR) and the master type both read as unknown. A
    // missing type also reads as unknown, whereas a missing format fails the whole listing in the
    // next test.
    const std::vector<Case> cases = {
        {"LCR format lists as unknown", patched(base, {{"format", "TF_LCR"}}),
         [](const Track& t) { EXPECT_EQ(t.format, TrackFormat::unknown); }},
        {"ticks", patched(base, {{"timebase", "TTB_Ticks"}}),
         [](const Track& t) { EXPECT_EQ(t.timebase, Timebase::ticks); }},
        {"midi", patched(base, {{"type", "TT_Midi"}}),
         [](const Track& t) { EXPECT_EQ(t.type, TrackType::midi); }},
        {"basic folder", patched(base, {{"type", "TT_BasicFolder"}}),
         [](const Track& t) { EXPECT_EQ(t.type, TrackType::folder); }},
        {"routing folder", patched(base, {{"type", "TT_RoutingFolder"}}),
         [](const Track& t) { EXPECT_EQ(t.type, TrackType::routingFolder); }},
        {"master is unknown", patched(base, {{"type", "TT_Master"}}),
         [](const Track& t) { EXPECT_EQ(t.type, TrackType::unknown); }},
        {"no type is unknown", patched(base, {{"type", nullptr}}),
         [](const Track& t) { EXPECT_EQ(t.type, TrackType::unknown); }},
        {"attribute texts",
         patched(base, {{"track_attributes",
                                  {{"is_selected", "SetExplicitly"},
                                   {"is_hidden", "SetImplicitly"},
                                   {"is_muted", "TRUE"},
                                   {"is_soloed", "yes"},
                                   {"is_soloed_safe", true},
                                   {"is_record_enabled", 1}}}}),
         [](const Track& t) {
             // Among the texts, "SetExplicitly" counts as set for is_selected and "TRUE" for
             // is_muted, but "SetImplicitly" and "yes" do not; the JSON boolean true counts and
             // the number 1 does not.
             EXPECT_TRUE(t.isSelected);
             EXPECT_FALSE(t.isHidden);
             EXPECT_TRUE(t.isMuted);
             EXPECT_FALSE(t.isSoloed);
             EXPECT_TRUE(t.isSoloSafe);
             EXPECT_FALSE(t.isRecordEnabled);
         }},
        {"a state text in capitals is not set",
         patched(base, {{"track_attributes", {{"is_selected", "TRUE"}, {"is_hidden", "true"}}}}),
         [](const Track& t) {
             // For is_selected and is_hidden, "TRUE" in capitals is not set, while lowercase
             // "true" is.
             EXPECT_FALSE(t.isSelected);
             EXPECT_TRUE(t.isHidden);
         }},
        {"folder fields",
         patched(base, {{"parent_folder_name", "Drums (Kit)"}, {"parent_folder_id", "f-1"}}),
         [](const Track& t) {
             EXPECT_EQ(t.parentFolderName, "Drums (Kit)");
             EXPECT_EQ(t.parentFolderId, "f-1");
         }},
        {"no id or name", patched(base, {{"id", nullptr}, {"name", nullptr}}),
         [](const Track& t) {
             EXPECT_EQ(t.id, "");
             EXPECT_EQ(t.name, "");
         }},
    };
    // Each case answers one listing with a single item, and SCOPED_TRACE tags any failure with
    // that case's label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answerListing({{"track_list", {c.item}}});
        const auto result = run(facade.getTracks({}));
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
        ASSERT_EQ(result.result()->size(), 1u);
        c.check(result.result()->front());
    }
}

// A single bad item fails the whole listing even when a good item comes before it. Format names
// must match exactly: an unknown name and "tf_mono" both fail.
TEST_F(TracksTest, AListingThatCannotBeReadFailsWhole)
{
    const Json good = {{"id", "t1"}, {"name", "Vox"}, {"type", "TT_Audio"}, {"format", "TF_Mono"},
                       {"timebase", "TTB_Samples"}};
    const std::vector<std::pair<const char*, Json>> bodies = {
        {"format absent", {{"track_list", {good, patched(good, {{"format", nullptr}})}}}},
        {"format no PTSL name", {{"track_list", {good, patched(good, {{"format", "TF_Banana"}})}}}},
        {"format in other case", {{"track_list", {patched(good, {{"format", "tf_mono"}})}}}},
        {"timebase absent", {{"track_list", {patched(good, {{"timebase", nullptr}})}}}},
        {"id not text", {{"track_list", {patched(good, {{"id", 7}})}}}},
        {"item not an object", {{"track_list", {"Vox"}}}},
        {"track_list not a list", {{"track_list", "Vox"}}},
        {"attributes not an object", {{"track_list", {patched(good, {{"track_attributes", "x"}})}}}},
    };
    for (const auto& [what, body] : bodies) {
        SCOPED_TRACE(what);
        LogCapture log;
        answerListing(body);
        const auto result = run(facade.getTracks({}));
        EXPECT_FALSE(result.isSuccess());
        // The error and the log line share the "Failed to parse track list → " prefix; the log
        // line adds "ProTools: " in front.
        EXPECT_EQ(result.error().value_or("").rfind("Failed to parse track list → ", 0), 0u) << result.error().value_or("");
        EXPECT_TRUE(log.contains("ProTools: Failed to parse track list → "));
    }
    {
        // A top-level array instead of an object also fails the listing.
        SCOPED_TRACE("an answer that is a list");
        SimAnswer answer;
        answer.body = "[]";
        sim().inject(kGetTrackList, {answer});
        EXPECT_FALSE(run(facade.getTracks({})).isSuccess());
    }
}

// An object with no track_list is an empty session, not an error, and "Retrieved 0 tracks" is
// logged exactly once.
TEST_F(TracksTest, AnAnswerWithoutTrackListIsAnEmptySession)
{
    LogCapture log;
    answerListing(Json::object());
    const auto result = run(facade.getTracks({}));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.result()->empty());
    EXPECT_EQ(log.countLinesStartingWith("ProTools: Retrieved 0 tracks"), 1);
}

// A folder whose format is TF_None reads as unknown format. Kick's parent id must equal the id the
// same listing gives the folder.
TEST_F(TracksTest, TracksInsideAFolderNameTheirFolder)
{
    load({{"tracks",
           {{{"name", "Drums"}, {"type", "TT_BasicFolder"}, {"format", "TF_None"}},
            {{"name", "Kick"}, {"folder", "Drums"}},
            {{"name", "Vox"}}}}});
    const auto list = tracks();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, TrackType::folder);
    EXPECT_EQ(list[0].format, TrackFormat::unknown);
    EXPECT_EQ(list[1].parentFolderName, "Drums");
    EXPECT_EQ(list[1].parentFolderId, list[0].id);
    EXPECT_EQ(list[2].parentFolderName, "");
}

// `flag` is the key in the simulator's model and `expected` is its value afterwards, so setting a
// track inactive is checked as "inactive" being true.
TEST_F(TracksTest, TrackStatesGoOutAsProToolsSetsThem)
{
    create("Vocal");
    struct Case {
        const char* what;
        std::function<QCoro::Task<CommandResult<void>>()> call;
        const char* flag;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"inactive", [this] { return facade.setTracksActive({"Vocal"}, false, recordProgress()); }, "inactive", true},
        {"active", [this] { return facade.setTracksActive({"Vocal"}, true, recordProgress()); }, "inactive", false},
        {"hidden", [this] { return facade.setTracksShown({"Vocal"}, false, recordProgress()); }, "hidden", true},
        {"frozen", [this] { return facade.setTracksFrozen({"Vocal"}, true, recordProgress()); }, "frozen", true},
        {"monitor", [this] { return facade.setTracksInputMonitor({"Vocal"}, true, recordProgress()); },
         "input_monitor", true},
        {"open", [this] { return facade.setTracksOpen({"Vocal"}, true, recordProgress()); }, "open", true},
    };
    // Each setter reports progress starting at 0.0, with 0.3 as its second value and ending at
    // 1.0, in at least three reports.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        progress.clear();
        const auto result = run(c.call());
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
        EXPECT_EQ(modelTrack("Vocal").at(c.flag).get<bool>(), c.expected);
        ASSERT_GE(progress.size(), 3u);
        EXPECT_EQ(progress[0], 0.0);
        EXPECT_EQ(progress[1], 0.3);
        EXPECT_EQ(progress.back(), 1.0);
    }
    // The bodies show the inversion: `setTracksActive(false)` sends enabled true and
    // `setTracksActive(true)` sends enabled false; `setTracksShown(false)` sends enabled true on
    // the hidden-state command.
    EXPECT_EQ(bodiesOf(kSetTrackInactiveState),
              (std::vector<std::string>{R"({"track_names":["Vocal"],"enabled":true})",
                                        R"({"track_names":["Vocal"],"enabled":false})"}));
    EXPECT_EQ(bodiesOf(kSetTrackHiddenState), (std::vector<std::string>{R"({"track_names":["Vocal"],"enabled":true})"}));
}

TEST_F(TracksTest, ATrackStateTheHostRefusesGivesTheRunnersText)
{
    // A state command for an unknown track fails with an error starting with "SetTracksFrozen
    // failed with error: ".
    const auto result = run(facade.setTracksFrozen({"Nobody"}, true, {}));
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error().value_or("").rfind("SetTracksFrozen failed with error: ", 0), 0u);
}

TEST_F(TracksTest, VolumeAndPanReachTheTrack)
{
    create("Vocal");
    create("Piano", TrackType::audio, TrackFormat::stereo);

    // The fourth argument chooses absolute (true) or relative (false): setting -6 and then adding
    // 1.5 leaves -4.5.
    ASSERT_TRUE(run(facade.setTrackVolume("Vocal", TrackType::audio, -6, true, {})).isSuccess());
    EXPECT_EQ(modelTrack("Vocal").at("volume").get<double>(), -6.0);
    ASSERT_TRUE(run(facade.setTrackVolume("Vocal", TrackType::audio, 1.5, false, {})).isSuccess());
    EXPECT_EQ(modelTrack("Vocal").at("volume").get<double>(), -4.5);
    ASSERT_TRUE(run(facade.setTrackPan("Vocal", TrackType::audio, {-30}, true, {})).isSuccess());
    EXPECT_EQ(modelTrack("Vocal").at("pan"), Json::array({-30}));

    progress.clear();
    // A stereo pan is two script calls, left then right; progress runs 0.05, 0.5, 0.55, 1.0 across
    // them.
    ASSERT_TRUE(run(facade.setTrackPan("Piano", TrackType::audio, {-30, 30}, false, recordProgress())).isSuccess());
    EXPECT_EQ(modelTrack("Piano").at("pan"), Json::array({-30, 30}));
    EXPECT_EQ(progress, (std::vector<double>{0.05, 0.5, 0.55, 1.0}));

    // Volumes reach the scripts with one decimal place ("-6.0"), and pans as whole numbers with a
    // side word only for stereo.
    EXPECT_EQ(argumentsOf("SetAbsoluteVolume"), (std::vector<std::vector<std::string>>{{"Vocal", "Audio", "-6.0"}}));
    EXPECT_EQ(argumentsOf("SetRelativeVolume"), (std::vector<std::vector<std::string>>{{"Vocal", "Audio", "1.5"}}));
    EXPECT_EQ(argumentsOf("SetAbsolutePan"),
              (std::vector<std::vector<std::string>>{
                  {"Vocal", "Audio", "-30"}, {"Piano", "Audio", "-30", "left"}, {"Piano", "Audio", "30", "right"}}));
}

// Non-finite values and a finite but out-of-range pan (1e300) are refused before any script runs:
// the script log stays empty and the volume stays 0.0.
TEST_F(TracksTest, NumbersThatAreNotFiniteAreRefusedBeforeAnyScript)
{
    create("Vocal");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf}) {
        const auto volume = run(facade.setTrackVolume("Vocal", TrackType::audio, bad, true, {}));
        EXPECT_FALSE(volume.isSuccess());
        EXPECT_EQ(volume.error(), "Volume must be a finite number");
        const auto pan = run(facade.setTrackPan("Vocal", TrackType::audio, {0, bad}, true, {}));
        EXPECT_FALSE(pan.isSuccess());
        EXPECT_EQ(pan.error(), "Pan values must be finite numbers");
    }
    const auto huge = run(facade.setTrackPan("Vocal", TrackType::audio, {1e300}, true, {}));
    EXPECT_EQ(huge.error(), "Pan value out of range");
    EXPECT_TRUE(sim().scriptLog().empty());
    EXPECT_EQ(modelTrack("Vocal").at("volume").get<double>(), 0.0);
}

// 12.6 is sent as 13 and -12.5 as -13, so a half rounds away from zero.
TEST_F(TracksTest, APanBetweenWholePositionsIsRounded)
{
    create("Vocal");
    ASSERT_TRUE(run(facade.setTrackPan("Vocal", TrackType::audio, {12.6}, true, {})).isSuccess());
    ASSERT_TRUE(run(facade.setTrackPan("Vocal", TrackType::audio, {-12.5}, true, {})).isSuccess());
    EXPECT_EQ(argumentsOf("SetAbsolutePan"),
              (std::vector<std::vector<std::string>>{{"Vocal", "Audio", "13"}, {"Vocal", "Audio", "-13"}}));
}

// Empty and three-value pan lists are refused by length alone; "Vocal" does not even exist here,
// and no script is sent.
TEST_F(TracksTest, PanListsOfOtherLengthsSendNothing)
{
    for (const auto& pan : {std::vector<double>{}, std::vector<double>{1, 2, 3}}) {
        const auto result = run(facade.setTrackPan("Vocal", TrackType::audio, pan, true, {}));
        EXPECT_EQ(result.error(), "Invalid pan array length: " + std::to_string(pan.size())
                                      + ". Expected 1 (mono) or 2 (stereo) values.");
    }
    EXPECT_TRUE(sim().scriptLog().empty());
}

TEST_F(TracksTest, AStereoPanStopsWhenTheLeftSideFails)
{
    create("Piano", TrackType::audio, TrackFormat::stereo);
    // The first SetAbsolutePan call fails, and only one call is recorded, so the right side is
    // never attempted.
    sim().injectScript("SetAbsolutePan", {ScriptAnswer{1, "", "left failed", 0}});
    const auto result = run(facade.setTrackPan("Piano", TrackType::audio, {-30, 30}, true, {}));
    EXPECT_EQ(result.error(), "AppleScript execution failed: left failed");
    EXPECT_EQ(argumentsOf("SetAbsolutePan").size(), 1u);
}

TEST_F(TracksTest, RecordEnableInputAndOutput)
{
    create("Vocal");
    ASSERT_TRUE(run(facade.recordEnableTracks("Vocal", TrackType::audio, true, {})).isSuccess());
    EXPECT_TRUE(modelTrack("Vocal").at("record_enabled").get<bool>());
    // The arm flag reaches the script as the text "true".
    EXPECT_EQ(argumentsOf("SetTrackRecordingProTools"),
              (std::vector<std::vector<std::string>>{{"Vocal", "Audio", "true"}}));

    ASSERT_TRUE(run(facade.setInputForTrack("Vocal", "In 3", {})).isSuccess());
    // The input script gets two trailing empty arguments after the track and input names.
    EXPECT_EQ(argumentsOf("SetInputForTrackProTools"), (std::vector<std::vector<std::string>>{{"Vocal", "In 3", "", ""}}));
    ASSERT_TRUE(run(facade.setOutputForTrack("Vocal", "Bus 1-2", {})).isSuccess());
    EXPECT_EQ(modelTrack("Vocal").at("output"), "Bus 1-2");
    EXPECT_EQ(run(facade.getTrackInput("Vocal", {})).result(), "In 3");

    // A record-safe track cannot be armed: the script's error comes back.
    ASSERT_TRUE(run(facade.recordSafeEnableTracks({"Vocal"}, true, {})).isSuccess());
    const auto armed = run(facade.recordEnableTracks("Vocal", TrackType::audio, true, {}));
    EXPECT_EQ(armed.error().value_or("").rfind("AppleScript execution failed: ", 0), 0u);

    // An exit code of 1 with empty stderr still fails, with nothing after the prefix.
    sim().injectScript("GetTrackInput", {ScriptAnswer{1, "", "", 0}});
    EXPECT_EQ(run(facade.getTrackInput("Vocal", {})).error(), "AppleScript execution failed: ");
}

// The target is the listed track named base or "base (N)" with the largest N, compared as numbers
// (10 beats 2). Suffixes such as "2" without parentheses, "(2) (3)" or a number too large to read
// do not match. Characters like [ ] + . * | ^ $ in the base are matched literally.
TEST_F(TracksTest, ATrackPresetGoesIntoTheNewestTrackOfThatName)
{
    struct Case {
        std::string base;
        std::vector<std::string> names;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"Bass (DI)", {"Bass (DI)", "Bass (DI) (3)", "Bass (DI)2"}, "Bass (DI) (3)"},
        {"Vocal", {"Vocal", "Vocal (2)", "Vocal (10)", "Vocal (2) (3)"}, "Vocal (10)"},
        {"Synth [Lead] +1.*", {"Synth [Lead] +1.*", "Synth [Lead] +1.* (4)", "Synth [Lead] +1.x (9)"},
         "Synth [Lead] +1.* (4)"},
        {"a|b^$", {"a|b^$ (2)", "a (7)"}, "a|b^$ (2)"},
        {"Pad", {"Pad (99999999999999999999999)", "Pad (5)"}, "Pad (5)"},
        {"Lonely", {}, "Lonely"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // Each case starts from an empty simulator so earlier tracks and script logs do not leak
        // in.
        sim().reset();
        Json specs = Json::array();
        for (const auto& name : c.names)
            specs.push_back({{"name", name}});
        // "base other" is loaded in every case to show that other text after the base does not
        // count as a match.
        specs.push_back({{"name", c.base + " other"}});
        load({{"tracks", specs}});
        // With no names, the facade gets an empty listing and falls back to the base name itself,
        // which this load makes present.
        if (c.names.empty())
            load({{"tracks", {{{"name", c.base}}}}});
        const auto listed = c.names.empty() ? std::vector<Track>{} : tracks();
        LogCapture log;
        const auto result = run(facade.loadTrackPreset(c.base, TrackType::audio, "Tandrel/Bass/DI", listed, {}));
        ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
        EXPECT_EQ(modelTrack(c.target).at("track_preset"), "Tandrel/Bass/DI");
        EXPECT_EQ(argumentsOf("LoadTrackPreset"),
                  (std::vector<std::vector<std::string>>{{"Tandrel/Bass/DI", c.target, "Audio"}}));
        // The log line ends with a literal "}" after the track name.
        EXPECT_TRUE(log.contains("ProTools: Loading preset → Tandrel/Bass/DI into actual track → " + c.target + "}"));
    }
}

TEST_F(TracksTest, FreeInsertSlotsAreFoundInOrder)
{
    create("Vocal");
    // The type reaches this script in lowercase ("audio"), unlike the "Audio" used by the other
    // scripts. The range "F-J" is passed as a third argument only when given, and the answer is F.
    const auto first = run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, std::nullopt, {}));
    ASSERT_TRUE(first.isSuccess()) << first.error().value_or("");
    EXPECT_EQ(first.result(), Insert::A);
    ASSERT_TRUE(run(facade.loadPlugin("Vocal", TrackType::audio, *first.result(),
                                      Plugin::ofCategory(PluginCategory::eq), {}))
                    .isSuccess());
    EXPECT_EQ(run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, std::nullopt, {})).result(), Insert::B);
    EXPECT_EQ(run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, "F-J", {})).result(), Insert::F);
    EXPECT_EQ(argumentsOf("FindFirstFreeInsertSlot"),
              (std::vector<std::vector<std::string>>{{"Vocal", "audio"}, {"Vocal", "audio"}, {"Vocal", "audio", "F-J"}}));

    // Three queued answers are used in order: " c \n" is trimmed and read case-insensitively as C,
    // "none" is refused as an invalid slot, and exit code 1 is a script failure.
    sim().injectScript("FindFirstFreeInsertSlot", {ScriptAnswer{0, " c \n", "", 0}, ScriptAnswer{0, "none", "", 0},
                                                   ScriptAnswer{1, "", "", 0}});
    EXPECT_EQ(run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, std::nullopt, {})).result(), Insert::C);
    EXPECT_EQ(run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, std::nullopt, {})).error(),
              "Invalid insert slot returned: none");
    EXPECT_EQ(run(facade.findFirstFreeInsertSlot("Vocal", TrackType::audio, std::nullopt, {})).error(),
              "AppleScript execution failed: ");
}

TEST_F(TracksTest, DeletingAndPlaylists)
{
    create("Vocal");
    create("Guitar");
    ASSERT_TRUE(run(facade.createPlaylist("Vocal", "Take 2", {})).isSuccess());
    EXPECT_EQ(modelTrack("Vocal").at("playlist"), "Take 2");
    // A second playlist with the same name on the same track is refused.
    EXPECT_FALSE(run(facade.createPlaylist("Vocal", "Take 2", {})).isSuccess());

    ASSERT_TRUE(run(facade.deleteTracks("Vocal", {})).isSuccess());
    const auto list = tracks();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Guitar");
    // Deleting a track that is already gone fails.
    EXPECT_FALSE(run(facade.deleteTracks("Vocal", {})).isSuccess());
}

// Operations by track name act on that track alone: "Vocal" is neither "Vocal - Lead" nor
// "vocal", whether the operation goes through PTSL or through a script.
TEST_F(TracksTest, ANameThatBeginsAnotherTracksNameIsAnotherTrack)
{
    for (const char* name : {"Vocal - Lead", "Vocal", "vocal"})
        create(name);
    struct Case {
        std::string what;
        std::function<QCoro::Task<CommandResult<void>>()> act;
        std::string field;
        Json value;
    };
    // Each case names the model field it changes on "Vocal"; PTSL commands and scripts are both
    // covered.
    const std::vector<Case> cases{
        {"mute", [this] { return facade.muteTracks({"Vocal"}, true, {}); }, "muted", true},
        {"solo", [this] { return facade.soloTracks({"Vocal"}, true, {}); }, "soloed", true},
        {"record", [this] { return facade.recordEnableTracks("Vocal", TrackType::audio, true, {}); },
         "record_enabled", true},
        {"volume", [this] { return facade.setTrackVolume("Vocal", TrackType::audio, -6.0, true, {}); }, "volume",
         -6.0},
        {"pan", [this] { return facade.setTrackPan("Vocal", TrackType::audio, {-30}, true, {}); }, "pan",
         Json::array({-30})},
        {"input", [this] { return facade.setInputForTrack("Vocal", "In 3", {}); }, "input", "In 3"},
        {"output", [this] { return facade.setOutputForTrack("Vocal", "Bus 5-6", {}); }, "output", "Bus 5-6"},
        {"playlist", [this] { return facade.createPlaylist("Vocal", "Take 2", {}); }, "playlist", "Take 2"},
    };
    // The other two tracks are snapshotted before each act and must be unchanged afterwards, so
    // neither a prefix match nor a case-insensitive match may touch them.
    for (const auto& c : cases) {
        const Json lead = modelTrack("Vocal - Lead");
        const Json lower = modelTrack("vocal");
        const auto result = run(c.act());
        ASSERT_TRUE(result.isSuccess()) << c.what << ": " << result.error().value_or("");
        EXPECT_EQ(modelTrack("Vocal").at(c.field), c.value) << c.what;
        EXPECT_EQ(modelTrack("Vocal - Lead"), lead) << c.what;
        EXPECT_EQ(modelTrack("vocal"), lower) << c.what;
    }

    const auto names = [this] {
        std::vector<std::string> list;
        for (const auto& track : tracks())
            list.push_back(track.name);
        return list;
    };
    // Deleting "Vocal" leaves "vocal", and deleting it again fails rather than falling back to the
    // lowercase track.
    ASSERT_TRUE(run(facade.deleteTracks("Vocal", {})).isSuccess());
    EXPECT_EQ(names(), (std::vector<std::string>{"Vocal - Lead", "vocal"}));
    EXPECT_FALSE(run(facade.deleteTracks("Vocal", {})).isSuccess());
    EXPECT_EQ(names(), (std::vector<std::string>{"Vocal - Lead", "vocal"}));

    // Renaming "vocal" to "Vocal" succeeds because "Vocal" no longer exists.
    ASSERT_TRUE(run(facade.renameTrack("vocal", "Vocal", {})).isSuccess());
    EXPECT_EQ(names(), (std::vector<std::string>{"Vocal - Lead", "Vocal"}));
    ASSERT_TRUE(run(facade.deleteTracks("Vocal - Lead", {})).isSuccess());
    EXPECT_EQ(names(), (std::vector<std::string>{"Vocal"}));
}

// Pro Tools may ask late before deleting: the delete waits for the question within a bound, and
// a track still there afterwards is a failure, never a success that callers would forget it by.
TEST_F(TracksTest, ADeleteWaitsForALateQuestionAndFailsWhenTheTrackStays)
{
    create("Vocal");
    create("Guitar");
    // The "1000" argument arms the simulator's delete dialog, and the delete still succeeds and
    // removes the track.
    ASSERT_EQ(sim().runScript("dawsim.deleteDialog", {"1000"}).exitCode, 0);
    const auto late = run(facade.deleteTracks("Vocal", {}));
    ASSERT_TRUE(late.isSuccess()) << late.error().value_or("");
    ASSERT_EQ(tracks().size(), 1u);

    // With "never", the track stays, so the delete fails and names the track; Guitar is still
    // listed afterwards.
    ASSERT_EQ(sim().runScript("dawsim.deleteDialog", {"never"}).exitCode, 0);
    const auto never = run(facade.deleteTracks("Guitar", {}));
    EXPECT_FALSE(never.isSuccess());
    EXPECT_NE(never.error().value_or("").find("Track still present after delete: Guitar"), std::string::npos)
        << never.error().value_or("");
    const auto list = tracks();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Guitar");
}

TEST_F(TracksTest, ADeleteIsOnlyASuccessWhenTheSessionNoLongerHasTheTrack)
{
    create("Vocal");
    // A script that claims success while the track stays.
    sim().injectScript("RemoveSelectedTrack", {ScriptAnswer{0, "", "", 0}});
    EXPECT_EQ(run(facade.deleteTracks("Vocal", {})).error(), "Track still present after delete: Vocal");

    // Without a listing nothing confirms the delete.
    sim().injectScript("RemoveSelectedTrack", {ScriptAnswer{0, "", "", 0}});
    // The confirming listing fails, so the delete fails with the listing's error wrapped; both
    // injections are used up, so the final listing still shows "Vocal".
    sim().inject(kGetTrackList, {SimAnswer{.status = 4, .error = R"({"command_error_type":"PT_Busy"})"}});
    EXPECT_EQ(run(facade.deleteTracks("Vocal", {})).error(),
              R"(Could not confirm that track Vocal was deleted: GetTracks failed with error: {"command_error_type":"PT_Busy"})");
    EXPECT_NE(find(tracks(), "Vocal"), nullptr);
}

} // namespace
} // namespace tandrel::test
