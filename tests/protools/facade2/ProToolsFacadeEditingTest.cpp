// Edit mode, tool and options, the clipboard, undo and the clip list, against the simulator.

#include "FacadeSimTest.h"

#include "support/LogCapture.h"
#include "protools/ptsl/PTSL.h"
#include "support/TestSupport.h"

namespace tandrel::test {
namespace {

using dawsim::ScriptAnswer;
using dawsim::SimAnswer;

// Command numbers as the simulator logs them; bodiesOf and inject take these.
constexpr int kGetEditMode = 74;
constexpr int kSetEditMode = 75;
constexpr int kGetEditTool = 76;
constexpr int kSetEditTool = 77;
constexpr int kGetEditModeOptions = 79;
constexpr int kSetEditModeOptions = 80;
constexpr int kGetClipList = 125;

// An answer whose body is the given JSON, with every other field left at its default.
SimAnswer answerWith(const Json& body)
{
    SimAnswer answer;
    answer.body = body.dump();
    return answer;
}

SimAnswer failed()
{
    // An answer carrying an error JSON; the tests expect the facade to quote that JSON after the
    // command name.
    return SimAnswer{4, 0, "", "", R"({"command_error_type":"PT_UnknownError"})", 0, {}, {}};
}

class EditingTest : public FacadeSimTest {
protected:
    // Two tracks and three clips, listed with Gtr_02 before Gtr_01 so list order can be told from
    // start order; only Bass_01 is MIDI.
    void loadSong()
    {
        load({{"tracks", {{{"name", "Gtr"}}, {{"name", "Bass"}}}},
              {"clips",
               {{{"name", "Gtr_02"}, {"track", "Gtr"}, {"start", 96000}, {"end", 192000}},
                {{"name", "Gtr_01"}, {"track", "Gtr"}, {"start", 0}, {"end", 96000}},
                {{"name", "Bass_01"}, {"track", "Bass"}, {"start", 0}, {"end", 192000}, {"type", "CType_MIDI"}}}}});
    }

    std::vector<Clip> clips()
    {
        // No limit and no offset. On failure the test is marked failed and an empty list comes
        // back, so later name checks fail without a crash.
        auto result = run(facade.getClipList(std::nullopt, std::nullopt, {}));
        EXPECT_TRUE(result.isSuccess()) << result.error().value_or("");
        return result.result().value_or(std::vector<Clip>{});
    }

    static std::vector<std::string> names(const std::vector<Clip>& list)
    {
        std::vector<std::string> out;
        for (const auto& clip : list)
            out.push_back(clip.clipFullName);
        return out;
    }
};

TEST_F(EditingTest, EditModeAndToolRoundTrip)
{
    ASSERT_TRUE(run(facade.setEditMode(EditMode::grid, {})).isSuccess());
    EXPECT_EQ(model().at("edit_mode"), "EMO_GridAbsolute");
    EXPECT_EQ(run(facade.getEditMode({})).result(), EditMode::grid);
    ASSERT_TRUE(run(facade.setEditTool(EditTool::pencil, {})).isSuccess());
    EXPECT_EQ(model().at("edit_tool"), "ET_PencilFreeHand");
    EXPECT_EQ(run(facade.getEditTool({})).result(), EditTool::pencil);
    EXPECT_EQ(bodiesOf(kSetEditMode), (std::vector<std::string>{R"({"edit_mode":"EMO_GridAbsolute"})"}));
    EXPECT_EQ(bodiesOf(kSetEditTool), (std::vector<std::string>{R"({"edit_tool":"ET_PencilFreeHand"})"}));
    EXPECT_EQ(bodiesOf(kGetEditMode), (std::vector<std::string>{"{}"}));

    // Every domain value must survive a set followed by a get, so no two modes or tools share a
    // host name.
    for (const auto mode : enumValues<EditMode>()) {
        ASSERT_TRUE(run(facade.setEditMode(mode, {})).isSuccess());
        EXPECT_EQ(run(facade.getEditMode({})).result(), mode);
    }
    for (const auto tool : enumValues<EditTool>()) {
        ASSERT_TRUE(run(facade.setEditTool(tool, {})).isSuccess());
        EXPECT_EQ(run(facade.getEditTool({})).result(), tool);
    }
}

TEST_F(EditingTest, ProToolsModesAndToolsFoldIntoTheDomains)
{
    // Host values that have no domain value of their own fold onto one that does; unknown or
    // foreign names become slip for modes and selector for tools, not an error.
    const std::vector<std::pair<std::string, EditMode>> modes = {
        {"EMO_GridRelative", EditMode::grid},    {"EMO_SlipSnapToGridAbsolute", EditMode::slip},
        {"EMO_Spot", EditMode::spot},            {"EMO_Shuffle", EditMode::shuffle},
        {"EMO_Unknown", EditMode::slip},         {"Nothing Pro Tools has", EditMode::slip},
    };
    for (const auto& [name, expected] : modes) {
        // Each injected answer serves one call, so every get here reads the name just injected.
        sim().inject(kGetEditMode, {answerWith({{"current_setting", name}})});
        EXPECT_EQ(run(facade.getEditMode({})).result(), expected) << name;
    }
    const std::vector<std::pair<std::string, EditTool>> tools = {
        {"ET_TrimLoop", EditTool::trim},      {"ET_ZoomSingle", EditTool::zoomer},
        {"ET_GrabberObject", EditTool::grabber}, {"ET_PencilSCurve", EditTool::pencil},
        {"ET_Unknown", EditTool::selector},   {"ET_Banana", EditTool::selector},
    };
    for (const auto& [name, expected] : tools) {
        sim().inject(kGetEditTool, {answerWith({{"current_setting", name}})});
        EXPECT_EQ(run(facade.getEditTool({})).result(), expected) << name;
    }
}

TEST_F(EditingTest, EditModeAnswersThatCannotBeReadOrFailed)
{
    // Three answers serve three calls in order: no current_setting, a number instead of text, and
    // a host failure. The first two come back as the facade's read error and the last as the
    // host's text.
    sim().inject(kGetEditMode, {answerWith(Json::object()), answerWith({{"current_setting", 3}}), failed()});
    EXPECT_EQ(run(facade.getEditMode({})).error().value_or("").rfind("Error getting edit mode: ", 0), 0u);
    EXPECT_EQ(run(facade.getEditMode({})).error().value_or("").rfind("Error getting edit mode: ", 0), 0u);
    EXPECT_EQ(run(facade.getEditMode({})).error(), R"(GetEditMode failed with error: {"command_error_type":"PT_UnknownError"})");

    sim().inject(kGetEditTool, {answerWith(Json::object())});
    EXPECT_EQ(run(facade.getEditTool({})).error().value_or("").rfind("Error getting edit tool: ", 0), 0u);
    sim().inject(kSetEditTool, {failed()});
    EXPECT_EQ(run(facade.setEditTool(EditTool::smart, {})).error(),
              R"(SetEditTool failed with error: {"command_error_type":"PT_UnknownError"})");
}

TEST_F(EditingTest, OneEditModeOptionChangesAndTheOthersStay)
{
    ASSERT_TRUE(run(facade.getEditModeOptions({})).isSuccess());
    // Layered editing on first, as the user may have it.
    const auto layered = R"({"edit_mode_options":{"layered_editing":true}})";
    // Layered editing is set straight through the bridge, so setEditModeOption can keep it only by
    // reading the options back first.
    ASSERT_EQ(ptsl::PTSL::instance().sendRequest(kSetEditModeOptions, layered).status,
              ptsl::CommandStatusType::Completed);

    // The second body sent shows that setEditModeOption sends the full set: the one option
    // changed, layered_editing still true, and all the rest as read.
    ASSERT_TRUE(run(facade.setEditModeOption(EditModeOption::linkTrackAndEditSelection, true, {})).isSuccess());

    const auto options = run(facade.getEditModeOptions({}));
    ASSERT_TRUE(options.isSuccess());
    EXPECT_TRUE(options.result()->layeredEditing);
    EXPECT_TRUE(options.result()->linkTrackAndEditSelection);
    EXPECT_FALSE(options.result()->tabToTransients);
    const auto sent = bodiesOf(kSetEditModeOptions);
    // The two bodies are the direct one above and the facade's.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], R"({
  "edit_mode_options": {
    "tab_to_transients": false,
    "link_timeline_and_edit_selection": false,
    "link_track_and_edit_selection": true,
    "insertion_follows_playback": false,
    "automation_follows_edit": false,
    "markers_follow_edit": false,
    "mirrored_midi_editing": false,
    "layered_editing": true
  }
})");
}

TEST_F(EditingTest, EditModeOptionsThatCannotBeReadFailPlainly)
{
    // Two failures are injected, one for the plain read and one for the read inside
    // setEditModeOption.
    sim().inject(kGetEditModeOptions, {failed(), failed()});
    const auto read = run(facade.getEditModeOptions(recordProgress()));
    EXPECT_EQ(read.error(), "Failed to get edit mode options");
    // When the read fails, progress stops at 0.7 and never reaches 1.
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 0.7);
    const auto set = run(facade.setEditModeOption(EditModeOption::layeredEditing, true, {}));
    EXPECT_EQ(set.error(), "Failed to get edit mode options");
    // A failed read stops the option change before anything is sent.
    EXPECT_TRUE(bodiesOf(kSetEditModeOptions).empty());

    // An answer without the options is no answer to read: it raises to the calling command.
    sim().inject(kGetEditModeOptions, {answerWith(Json::object()), answerWith(Json::object())});
    // An answer without the options throws FormatError out of run, unlike a host failure, which
    // becomes an error result.
    EXPECT_THROW(run(facade.getEditModeOptions({})), FormatError);
    EXPECT_THROW(run(facade.setEditModeOption(EditModeOption::layeredEditing, true, {})), FormatError);
    EXPECT_TRUE(bodiesOf(kSetEditModeOptions).empty());
}

TEST_F(EditingTest, CutThenUndoRestoresTheClipList)
{
    loadSong();
    // The list keeps load order, with Gtr_02 first, not start order.
    const auto before = clips();
    ASSERT_EQ(names(before), (std::vector<std::string>{"Gtr_02", "Gtr_01", "Bass_01"}));

    ASSERT_TRUE(run(facade.selectClipByName("Gtr_02", {})).isSuccess());
    ASSERT_TRUE(run(facade.cut({})).isSuccess());
    EXPECT_EQ(names(clips()), (std::vector<std::string>{"Gtr_01", "Bass_01"}));

    // Undo must give back the same clip ids and every field, not just the names.
    ASSERT_TRUE(run(facade.undo({})).isSuccess());
    const auto restored = clips();
    ASSERT_EQ(restored.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(restored[i].clipId, before[i].clipId);
        EXPECT_EQ(restored[i].toJson(), before[i].toJson());
    }

    ASSERT_TRUE(run(facade.redo({})).isSuccess());
    EXPECT_EQ(names(clips()), (std::vector<std::string>{"Gtr_01", "Bass_01"}));
    // Paste after redo uses what cut left on the clipboard, and the pasted clip is listed last.
    ASSERT_TRUE(run(facade.paste({})).isSuccess());
    EXPECT_EQ(names(clips()), (std::vector<std::string>{"Gtr_01", "Bass_01", "Gtr_02"}));
}

TEST_F(EditingTest, UndoTakesBackANewMarkerAndRedoBringsItBack)
{
    createSession();
    const auto markerNames = [this] {
        std::vector<std::string> names;
        const auto markers = run(facade.getMarkers({}));
        EXPECT_TRUE(markers.isSuccess()) << markers.error().value_or("");
        for (const auto& marker : markers.result().value_or(std::vector<Marker>{}))
            names.push_back(marker.name);
        return names;
    };
    // Chorus goes four bars after Verse; a single undo must remove only the later marker.
    const auto at = TimelineLocation::fromBarBeat(3, 1, 0);
    ASSERT_TRUE(run(facade.createMarker("Verse", at, std::nullopt, {})).isSuccess());
    ASSERT_TRUE(run(facade.createMarker("Chorus", at + TimelineLocation::fromBarBeat(4, 0, 0), std::nullopt, {}))
                    .isSuccess());
    EXPECT_EQ(markerNames(), (std::vector<std::string>{"Verse", "Chorus"}));

    ASSERT_TRUE(run(facade.undo({})).isSuccess());
    EXPECT_EQ(markerNames(), (std::vector<std::string>{"Verse"}));
    ASSERT_TRUE(run(facade.redo({})).isSuccess());
    EXPECT_EQ(markerNames(), (std::vector<std::string>{"Verse", "Chorus"}));
}

TEST_F(EditingTest, NothingToUndoOrCutIsTheHostsFailure)
{
    // With nothing done yet, undo and redo fail on the host side, and the facade puts the command
    // name before the host's text.
    EXPECT_EQ(run(facade.undo({})).error().value_or("").rfind("Undo failed with error: ", 0), 0u);
    EXPECT_EQ(run(facade.redo({})).error().value_or("").rfind("Redo failed with error: ", 0), 0u);
    loadSong();
    // Nothing has been selected after loadSong, so cut has nothing to take and the host fails it.
    EXPECT_EQ(run(facade.cut({})).error().value_or("").rfind("Cut failed with error: ", 0), 0u);
    EXPECT_FALSE(run(facade.selectClipByName("Nope", {})).isSuccess());
}

TEST_F(EditingTest, CopyClearDuplicateAndRepeat)
{
    loadSong();
    ASSERT_TRUE(run(facade.selectClipByName("Gtr_01", {})).isSuccess());
    ASSERT_TRUE(run(facade.copy({})).isSuccess());
    ASSERT_TRUE(run(facade.duplicateSelection({})).isSuccess());
    ASSERT_TRUE(run(facade.repeatSelection(3, {})).isSuccess());
    // Three loaded clips, plus one duplicate and three repeats, give 3 + 1 + 3 = 7; the copy
    // itself adds no clip.
    EXPECT_EQ(names(clips()).size(), 3u + 1 + 3);
    // The repeat count reaches the script as a text argument; the duplicate script gets no
    // arguments.
    EXPECT_EQ(argumentsOf("RepeatSelection"), (std::vector<std::vector<std::string>>{{"3"}}));
    EXPECT_EQ(argumentsOf("DuplicateSelection"), (std::vector<std::vector<std::string>>{{}}));

    ASSERT_TRUE(run(facade.selectClipByName("Bass_01", {})).isSuccess());
    ASSERT_TRUE(run(facade.clear({})).isSuccess());
    // Clearing Bass_01 removes one clip, 7 - 1 = 6, and the clipboard still holds only the earlier
    // copy.
    EXPECT_EQ(names(clips()).size(), 6u);
    EXPECT_EQ(model().at("clipboard_count"), 1);
}

TEST_F(EditingTest, SelectingTheSongSelectsTheSelectedTracksClips)
{
    loadSong();
    ASSERT_TRUE(run(facade.selectTracksByName({"Gtr"}, true, {})).isSuccess());
    ASSERT_TRUE(run(facade.selectSongStartToEnd({})).isSuccess());
    // Only Gtr is selected, so both of its clips are selected and Bass_01 is not.
    EXPECT_EQ(model().at("selected_clips").size(), 2u);
    EXPECT_EQ(argumentsOf("SelectSongUsingSelectedTracksRegions").size(), 1u);
}

TEST_F(EditingTest, QuantizeSelectsTheClipFirst)
{
    loadSong();
    ClipQuantizeOptions options;
    options.grid = QuantizeGrid::sixteenth;
    options.gridOption = QuantizeGridOption::normal;
    options.noteOn = true;
    options.noteOff = false;
    options.preserveNoteDuration = false;
    options.swing = 0;
    options.strength = 100;

    // An unknown clip stops the call before quantizing, so no QuantizeSelectedClip script runs.
    const auto missing = run(facade.quantizeClip("Nope", options, {}));
    EXPECT_EQ(missing.error(), "Failed to select clip Nope");
    EXPECT_TRUE(argumentsOf("QuantizeSelectedClip").empty());

    ASSERT_TRUE(run(facade.quantizeClip("Bass_01", options, {})).isSuccess());
    // In order these are the grid, the grid option, note on, note off, preserve duration, swing
    // and strength, followed by seven nulls.
    const std::vector<std::string> expected = {"sixteenth", "normal", "true", "false", "false", "0", "100",
                                               "null", "null", "null", "null", "null", "null", "null"};
    EXPECT_EQ(argumentsOf("QuantizeSelectedClip"), (std::vector<std::vector<std::string>>{expected}));
    // The clip is selected by name right before it is quantized.
    EXPECT_EQ(argumentsOf("SelectClipByName").back(), (std::vector<std::string>{"Bass_01"}));
    bool quantized = false;
    const Json state = model();
    // The simulator records the quantize settings on the clip; the check needs only the grid and
    // the grid option at the front.
    for (const auto& clip : state.at("clips"))
        if (clip.at("name") == "Bass_01")
            quantized = clip.at("quantized_with").get<std::string>().starts_with("sixteenth normal");
    EXPECT_TRUE(quantized);
}

TEST_F(EditingTest, TheClipListKeepsProToolsOrderAndEveryField)
{
    loadSong();
    LogCapture log;
    // The limit of 5 shows only in the log: the body sent is still {}, and all three clips come
    // back.
    const auto result = run(facade.getClipList(5, std::nullopt, {}));
    ASSERT_TRUE(result.isSuccess());
    const auto& list = *result.result();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].clipFullName, "Gtr_02"); // not sorted by start
    EXPECT_EQ(list[0].startPoint, (TimePoint{Timebase::samples, 96000}));
    EXPECT_EQ(list[0].endPoint.position, 192000);
    // The original timestamp location is the start position as text.
    EXPECT_EQ(list[0].originalTimestampPoint.location, "96000");
    EXPECT_EQ(list[0].clipType, ClipType::audio);
    EXPECT_EQ(list[2].clipType, ClipType::midi);
    EXPECT_EQ(bodiesOf(kGetClipList), (std::vector<std::string>{"{}"}));
    EXPECT_EQ(log.countLinesStartingWith("ProToolsFacade: getClipList - limit: 5, offset: null"), 1);
    EXPECT_EQ(log.countLinesStartingWith("ProTools: Retrieved 3 clips"), 1);
    EXPECT_EQ(log.countLinesStartingWith("ProTools: Clips sorted by start time:"), 1);
    const auto text = log.text();
    // The log lists the clips sorted by start, so Gtr_01 at 0 comes before Gtr_02 at 96000,
    // although the result keeps host order.
    EXPECT_LT(text.find("  Gtr_01: 0 - 0 (0 - 96000)"), text.find("  Gtr_02: 96000 - 96000 (96000 - 192000)"));
}

TEST_F(EditingTest, AClipListThatFailsOrCannotBeReadIsAFailure)
{
    sim().inject(kGetClipList, {failed()});
    const auto failedList = run(facade.getClipList(std::nullopt, std::nullopt, {}));
    EXPECT_FALSE(failedList.isSuccess());
    EXPECT_EQ(failedList.error(), R"(GetClipList failed with error: {"command_error_type":"PT_UnknownError"})");

    // A clip with only an id lacks required fields, so the list cannot be parsed and the error
    // starts with the parse prefix.
    sim().inject(kGetClipList, {answerWith({{"clip_list", {{{"clip_id", "c1"}}}}})});
    const auto unreadable = run(facade.getClipList(std::nullopt, std::nullopt, {}));
    EXPECT_EQ(unreadable.error().value_or("").rfind("Failed to parse clip list → ", 0), 0u);

    // An answer with no clip_list at all counts as an empty list, not a failure.
    sim().inject(kGetClipList, {answerWith(Json::object())});
    const auto empty = run(facade.getClipList(std::nullopt, std::nullopt, {}));
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.result()->empty());
}

} // namespace
} // namespace tandrel::test
