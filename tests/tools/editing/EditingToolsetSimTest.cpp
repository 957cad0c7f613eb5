// The editing agent's tools on the simulator: selection edits, edit mode and tool, undo.

#include "tools/common/ToolRow.h"
#include "tools/common/ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

namespace tandrel::test {
namespace {

using tools::EditingAgentModuleConfig;

// Runs the editing agent's tools against the simulator. Each row starts from a freshly loaded
// two-clip song.
class EditingToolsetSimTest : public ToolsetSimTest {
protected:
    // The two clips, one each on Gtr and Bass, make every clip count below start from 2.
    void loadSong()
    {
        createSession();
        load({{"tracks", {{{"name", "Gtr"}}, {{"name", "Bass"}}}},
              {"clips",
               {{{"name", "Gtr_01"}, {"track", "Gtr"}, {"start", 0}, {"end", 96000}},
                {{"name", "Bass_01"}, {"track", "Bass"}, {"start", 0}, {"end", 192000}}}}});
    }

    // A failed selection ends only this helper, and the row's tool then runs without a selection.
    void select(const std::string& clip) { ASSERT_TRUE(run(facade.selectClipByName(clip, {})).isSuccess()); }

    std::size_t clipCount() { return model().at("clip_count").get<std::size_t>(); }

    // The reset and reload before each row keep the rows apart; otherwise a cut or repeat in one
    // row would shift the clip counts of the next. The agent config is built anew per row from
    // borrowed().
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            sim().reset();
            loadSong();
            row.before();
            const auto config = EditingAgentModuleConfig::_createEditingAgent(borrowed());
            const auto result = call(config, row.tool, row.arguments);
            expectRow(row, result);
            row.after();
        }
    }
};

TEST_F(EditingToolsetSimTest, EditModeAndTool)
{
    // Unknown or missing modes and tools are refused before any host command is sent, and the
    // message lists the accepted names. A mode that is not text is reported by
    // LocalCommandTool.setEditMode rather than by the tool's own message.
    runRows({
        {.label = "a mode in upper case is set, the message repeats the text",
         .tool = "setEditMode",
         .arguments = {{"mode", "GRID"}, {"rationale", "snap"}},
         .message = "Edit mode set to GRID",
         .commands = std::vector<std::string>{"SetEditModeCommand"},
         .after = [this] { EXPECT_EQ(model().at("edit_mode"), "EMO_GridAbsolute"); }},
        {.label = "an unknown mode is refused, not set as slip",
         .tool = "setEditMode",
         .arguments = {{"mode", "chaos"}},
         .before = [this] { ASSERT_TRUE(run(facade.setEditMode(EditMode::grid, {})).isSuccess()); },
         .success = false,
         .message = "Failed to set edit mode: Unknown edit mode \"chaos\" (slip, spot, grid, shuffle)",
         .commands = std::vector<std::string>{},
         .after = [this] { EXPECT_EQ(model().at("edit_mode"), "EMO_GridAbsolute"); },
         .noDawCall = true},
        {.label = "a missing mode is asked for",
         .tool = "setEditMode",
         .success = false,
         .message = "Edit mode must be specified (slip, spot, grid, shuffle)",
         .data = Json::object(),
         .noDawCall = true},
        {.label = "an unknown tool is refused, not set as selector",
         .tool = "setEditTool",
         .arguments = {{"tool", "hammer"}},
         .success = false,
         .message = "Failed to set edit tool: Unknown edit tool \"hammer\" (zoomer, trim, selector, grabber, "
                    "scrubber, pencil, smart)",
         .noDawCall = true},
        {.label = "a missing tool is asked for",
         .tool = "setEditTool",
         .success = false,
         .message = "Edit tool must be specified (zoomer, trim, selector, grabber, scrubber, pencil, smart)",
         .noDawCall = true},
        {.label = "the tool read back is named in its qualified form",
         .tool = "getEditTool",
         .before = [this] { ASSERT_TRUE(run(facade.setEditTool(EditTool::pencil, {})).isSuccess()); },
         .message = "Current edit tool: EditTool.pencil",
         .data = Json{{"value", "pencil"}},
         .commands = std::vector<std::string>{"GetEditToolCommand"}},
        {.label = "the mode read back is named in its qualified form",
         .tool = "getEditMode",
         .before = [this] { ASSERT_TRUE(run(facade.setEditMode(EditMode::shuffle, {})).isSuccess()); },
         .message = "Current edit mode: EditMode.shuffle",
         .data = Json{{"value", "shuffle"}}},
        {.label = "a mode that is not text leaves the tool for the executor",
         .tool = "setEditMode",
         .arguments = {{"mode", 3}},
         .success = false,
         .message = "Error: *",
         .noDawCall = true,
         .toolName = "LocalCommandTool.setEditMode"},
    });
}

TEST_F(EditingToolsetSimTest, SelectionEdits)
{
    // Shared by the rows that act on the guitar clip.
    const auto selectGuitar = [this] { select("Gtr_01"); };
    // The counts follow from the 2 starting clips: repeat ×3 gives 5, repeat and duplicate give 3,
    // cut and clear give 1, cut then undo gives 2. Counts of 101 and 0 fall outside the schema and
    // never reach the host.
    runRows({
        {.label = "repeat three times",
         .tool = "repeatSelection",
         .arguments = {{"count", 3}},
         .before = selectGuitar,
         .message = "Selection repeated 3 times successfully",
         .data = Json{{"result", nullptr}, {"count", 3}},
         .commands = std::vector<std::string>{"RepeatSelectionCommand"},
         .after =
             [this] {
                 // 5 is the 2 original clips plus 3 repeats of Gtr_01.
                 EXPECT_EQ(clipCount(), 5u);
                 // The host receives the count as the text "3".
                 EXPECT_EQ(argumentsOf("RepeatSelection").back(), std::vector<std::string>{"3"});
             }},
        {.label = "repeat without a count repeats once",
         .tool = "repeatSelection",
         .before = selectGuitar,
         .message = "Selection repeated 1 times successfully",
         .after = [this] { EXPECT_EQ(clipCount(), 3u); }},
        {.label = "a count above the schema's bound is refused",
         .tool = "repeatSelection",
         .arguments = {{"count", 101}},
         .before = selectGuitar,
         .success = false,
         .message = "Failed to repeat selection: *",
         .noDawCall = true},
        {.label = "a count below the schema's bound is refused",
         .tool = "repeatSelection",
         .arguments = {{"count", 0}},
         .before = selectGuitar,
         .success = false,
         .message = "Failed to repeat selection: *",
         .noDawCall = true},
        {.label = "a count that is not an integer fails with its error in data",
         .tool = "repeatSelection",
         .arguments = {{"count", 3.5}},
         .success = false,
         .message = "Failed to repeat selection: *",
         .noDawCall = true},
        {.label = "duplicate",
         .tool = "duplicateSelection",
         .arguments = {{"rationale", "twice"}},
         .before = selectGuitar,
         .message = "Selection duplicated successfully",
         .data = Json{{"result", nullptr}},
         .after = [this] { EXPECT_EQ(clipCount(), 3u); }},
        {.label = "copy reports only the success flag",
         .tool = "copy",
         .before = selectGuitar,
         .message = "Copied successfully",
         .data = Json{{"result", true}},
         .after = [this] { EXPECT_EQ(model().at("clipboard_count"), 1); }},
        {.label = "cut",
         .tool = "cut",
         .before = selectGuitar,
         .message = "Selection cut to clipboard",
         .commands = std::vector<std::string>{"CutCommand"},
         .after = [this] { EXPECT_EQ(clipCount(), 1u); }},
        {.label = "cut, then undo brings the clip back",
         .tool = "undo",
         .before = [this] {
             // The cut is made through the facade here, so the tool under test is only the undo.
             select("Gtr_01");
             ASSERT_TRUE(run(facade.cut({})).isSuccess());
         },
         .message = "Undo performed",
         .after = [this] { EXPECT_EQ(clipCount(), 2u); }},
        {.label = "nothing to undo is the host's failure",
         .tool = "undo",
         .success = false,
         .message = "Failed to undo: Undo failed with error: *"},
        {.label = "nothing to redo is the host's failure",
         .tool = "redo",
         .success = false,
         .message = "Failed to redo: Redo failed with error: *"},
        {.label = "clear",
         .tool = "clear",
         .before = selectGuitar,
         .message = "Selection cleared",
         .after = [this] { EXPECT_EQ(clipCount(), 1u); }},
    });
}

TEST_F(EditingToolsetSimTest, ACountOfTheWrongTypeKeepsItsErrorInData)
{
    // No song is loaded, since the wrong-typed count is refused before any clip matters.
    createSession();
    const auto config = EditingAgentModuleConfig::_createEditingAgent(borrowed());
    const auto result = call(config, "repeatSelection", Json{{"count", "many"}});
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.data.contains("error"));
    // The message ends with the error kept in data, so the detail is not lost.
    EXPECT_EQ(result.message, "Failed to repeat selection: " + result.data.at("error").get<std::string>());
}

} // namespace
} // namespace tandrel::test
