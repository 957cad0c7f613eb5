// The MIDI agent's quantize tool on the simulator.

#include "tools/common/ToolRow.h"
#include "tools/common/ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

namespace tandrel::test {
namespace {

using tools::MidiAgentConfigModule;

// Simulator fixture for the MIDI agent's tools; runRows drives a table of ToolRow cases.
class MidiToolsetSimTest : public ToolsetSimTest {
protected:
    // Each row starts from a reset simulator with one MIDI track Keys and its clip Keys_01 and
    // builds a fresh config, so no row sees another's quantize; row.after runs once the result has
    // been checked.
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            // Reset before createSession so the loaded state and the recorded settings belong to
            // this row only.
            sim().reset();
            createSession();
            load({{"tracks", {{{"name", "Keys"}, {"type", "TT_Midi"}}}},
                  {"clips", {{{"name", "Keys_01"}, {"track", "Keys"}, {"type", "CType_MIDI"}}}}});
            const auto config = MidiAgentConfigModule::create(nullptr, borrowed());
            const auto result = call(config, row.tool, row.arguments);
            expectRow(row, result);
            row.after();
        }
    }

    // Reads the quantize settings the simulator recorded on Keys_01; a missing clip adds a failure
    // and yields an empty string.
    std::string quantizedWith()
    {
        const Json state = model();
        for (const auto& clip : state.at("clips"))
            if (clip.at("name") == "Keys_01")
                return clip.at("quantized_with").get<std::string>();
        ADD_FAILURE() << "no clip Keys_01";
        return {};
    }
};

// The options object echoed in the result's data: the seven given settings, with every tuplet,
// offset, randomize and range field null.
Json options(const std::string& grid, const std::string& option, bool noteOn, bool noteOff, bool preserve, int swing,
             int strength)
{
    return Json{{"grid", grid},
                {"gridOption", option},
                {"noteOn", noteOn},
                {"noteOff", noteOff},
                {"preserveNoteDuration", preserve},
                {"swing", swing},
                {"strength", strength},
                {"enableTuplet", nullptr},
                {"tupletNumber", nullptr},
                {"tupletTime", nullptr},
                {"offset", nullptr},
                {"randomize", nullptr},
                {"includeWithin", nullptr},
                {"excludeWithin", nullptr}};
}

// Rows cover the defaults, every option given and bad values; each bad value is refused before any
// DAW call, and an unselectable clip fails at the selection step without reaching
// QuantizeSelectedClip.
TEST_F(MidiToolsetSimTest, Quantize)
{
    runRows({
        {.label = "only the clip and the grid: the defaults fill the rest",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Keys_01"}, {"grid", "sixteenth"}},
         .message = "Quantized clip successfully",
         .data = Json{{"options", options("sixteenth", "normal", true, false, true, 100, 100)}, {"result", true}},
         .after =
             [this] {
                 // The recorded settings start with grid, option, noteOn, noteOff,
                 // preserveNoteDuration, swing and strength in that order; the defaults filled in
                 // here are normal, true, false, true, 100 and 100.
                 EXPECT_EQ(quantizedWith().rfind("sixteenth normal true false true 100 100", 0), 0u) << quantizedWith();
             },
         .toolName = "quantizeClip"},
        {.label = "every option given",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Keys_01"},
                       {"grid", "eighth"},
                       {"gridOption", "triplet"},
                       {"noteOn", false},
                       {"noteOff", true},
                       {"preserveNoteDuration", false},
                       {"swing", 0},
                       {"strength", 55}},
         .message = "Quantized clip successfully",
         .after = [this] { EXPECT_EQ(quantizedWith().rfind("eighth triplet false true false 0 55", 0), 0u); },
         .toolName = "quantizeClip"},
        {.label = "a grid that names no grid value is refused, not quantized to quarters",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Keys_01"}, {"grid", "fifth"}},
         .success = false,
         .message = "Failed to quantize clip: *",
         .after = [this] { EXPECT_EQ(quantizedWith(), ""); },
         .noDawCall = true,
         .toolName = "quantizeClip"},
        {.label = "an unknown grid option is refused",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Keys_01"}, {"grid", "quarter"}, {"gridOption", "swung"}},
         .success = false,
         .message = "Failed to quantize clip: *",
         .noDawCall = true,
         .toolName = "quantizeClip"},
        {.label = "swing above 100 is refused",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Keys_01"}, {"grid", "quarter"}, {"swing", 150}},
         .success = false,
         .message = "Failed to quantize clip: *",
         .noDawCall = true,
         .toolName = "quantizeClip"},
        {.label = "negative strength is refused",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Keys_01"}, {"grid", "quarter"}, {"strength", -1}},
         .success = false,
         .message = "Failed to quantize clip: *",
         .noDawCall = true,
         .toolName = "quantizeClip"},
        {.label = "no clip name",
         .tool = "quantizeMidi",
         .arguments = {{"grid", "quarter"}},
         .success = false,
         .message = "Failed to quantize clip: *",
         .noDawCall = true,
         .toolName = "quantizeClip"},
        {.label = "a clip that cannot be selected",
         .tool = "quantizeMidi",
         .arguments = {{"clipName", "Nope"}, {"grid", "quarter"}},
         .success = false,
         .message = "Failed to quantize clip: Failed to select clip Nope",
         .after = [this] { EXPECT_TRUE(argumentsOf("QuantizeSelectedClip").empty()); },
         .toolName = "quantizeClip"},
    });
}

// The session here is loaded without track or clip types; the quantize must still succeed and
// leave no factory command in the trace.
TEST_F(MidiToolsetSimTest, TheQuantizeIsNotTracedAsAFactoryCommand)
{
    createSession();
    load({{"tracks", {{{"name", "Keys"}}}}, {"clips", {{{"name", "Keys_01"}, {"track", "Keys"}}}}});
    const auto config = MidiAgentConfigModule::create(nullptr, borrowed());
    EXPECT_TRUE(call(config, "quantizeMidi", Json{{"clipName", "Keys_01"}, {"grid", "half"}}).success);
    EXPECT_EQ(tracedCommands(), std::vector<std::string>{});
}

} // namespace
} // namespace tandrel::test
