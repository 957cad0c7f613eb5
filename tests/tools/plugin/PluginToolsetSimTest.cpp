// The plug-in agent's tools on the simulator: loading by category, removing, presets and the
// first free insert.

#include "tools/common/ToolRow.h"
#include "tools/common/ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

namespace tandrel::test {
namespace {

using tools::PluginAgentConfigModule;

// Runs the plug-in agent's tools against a fresh simulator session for each row, with tracks Vox
// and Bass, and checks both the tool result and the simulator's model afterwards. Each row may set
// up state through the facade in before, then builds the agent config and calls one tool. Its
// after hook inspects the model's ten-slot insert array, where slot 0 is A and slot 2 is C. The
// rows cover loading by category, refused positions, categories and missing plug-ins, presets,
// removing, and finding the first free insert.
class PluginToolsetSimTest : public ToolsetSimTest {
protected:
    // Each row starts from a reset simulator and a new session, so no row sees another row's
    // plug-ins; before runs ahead of building the config so the row's setup is already in the
    // model when the tool runs.
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            sim().reset();
            createSession();
            load({{"tracks", {{{"name", "Vox"}}, {{"name", "Bass"}}}}});
            row.before();
            // Built per row from the borrowed facade, after before, so the agent works on the
            // state that before just made.
            const auto config = PluginAgentConfigModule::create(nullptr, borrowed());
            const auto result = call(config, row.tool, row.arguments);
            expectRow(row, result);
            row.after();
        }
    }

    // Throws if the track or slot is missing; an empty slot reads as null, which is what the tests
    // compare against.
    Json insert(const std::string& track, std::size_t slot) { return modelTrack(track).at("inserts").at(slot); }

    // Builds loadPlugin arguments for Vox with the given position and category; the plug-in name
    // is deliberately generic because the category, not the name, picks what is loaded. The using
    // declaration below keeps the base class's load for session models visible, since this static
    // overload would otherwise hide it.
    static Json load(const std::string& position, const std::string& category)
    {
        return Json{{"trackName", "Vox"},
                    {"trackType", "audio"},
                    {"position", position},
                    {"plugin", {{"name", "Any Gate"}, {"category", category}}},
                    {"rationale", "tame the noise"}};
    }
    using FacadeSimTest::load;
};

TEST_F(PluginToolsetSimTest, Plugins)
{
    // Loads the gate into Vox insert C straight through the facade, not through the tool, so the
    // preset and remove rows start with a plug-in in place; the ASSERT only leaves this lambda on
    // failure.
    const auto gateOnC = [this] {
        ASSERT_TRUE(run(facade.loadPlugin("Vox", TrackType::audio, Insert::C, Plugin::ofCategory(PluginCategory::expanderGate), {}))
                        .isSuccess());
    };
    runRows({
        {.label = "an expander/gate goes into insert C whatever name the model gave",
         .tool = "loadPlugin",
         .arguments = load("C", "expanderGate"),
         .message = "",
         .commands = std::vector<std::string>{"LoadPluginCommand"},
         .after =
             [this] {
                 // The category alone decided the plug-in: the generic name from the arguments was
                 // replaced by the gate found for expanderGate.
                 EXPECT_EQ(insert("Vox", 2).at("plugin"), "Dyn3 Expander/Gate");
                 // Only the named slot and track change: insert B on Vox and insert C on Bass stay
                 // empty.
                 EXPECT_EQ(insert("Vox", 1), nullptr);
                 EXPECT_EQ(insert("Bass", 2), nullptr);
             }},
        {.label = "a channel strip in a lower-case slot",
         .tool = "loadPlugin",
         .arguments = load("c", "channelStrip"),
         .after = [this] { EXPECT_NE(insert("Vox", 2), nullptr); }},
        {.label = "insert K does not exist: refused before any request",
         .tool = "loadPlugin",
         .arguments = load("K", "expanderGate"),
         .success = false,
         .message = "Error: *",
         .after = [this] { EXPECT_EQ(modelTrack("Vox").at("inserts"), Json(std::vector<Json>(10, nullptr))); },
         .noDawCall = true,
         .toolName = "LocalCommandTool.loadPlugin"},
        {.label = "a category outside the list is refused",
         .tool = "loadPlugin",
         .arguments = load("A", "kazoo"),
         .success = false,
         .message = "Error: *",
         .noDawCall = true,
         .toolName = "LocalCommandTool.loadPlugin"},
        {.label = "no plugin at all is refused",
         .tool = "loadPlugin",
         .arguments = {{"trackName", "Vox"}, {"trackType", "audio"}, {"position", "A"}},
         .success = false,
         .message = "Error: *",
         .noDawCall = true,
         .toolName = "LocalCommandTool.loadPlugin"},
        {.label = "a preset goes to the named plug-in",
         .tool = "setPluginPreset",
         .arguments = {{"presetName", "Gentle"},
                       {"name", "Dyn3 Expander/Gate"},
                       {"trackName", "Vox"},
                       {"trackType", "audio"},
                       {"position", "C"}},
         .before = gateOnC,
         .commands = std::vector<std::string>{"SetPluginPresetCommand"},
         .after = [this] { EXPECT_EQ(insert("Vox", 2).at("preset"), "Gentle"); }},
        {.label = "removing",
         .tool = "removePlugin",
         .arguments = {{"trackName", "Vox"}, {"type", "audio"}, {"position", "C"}, {"name", "Dyn3 Expander/Gate"}},
         .before = gateOnC,
         .commands = std::vector<std::string>{"RemovePluginCommand"},
         .after = [this] { EXPECT_EQ(insert("Vox", 2), nullptr); }},
        {.label = "removing what is not there is the host's failure",
         .tool = "removePlugin",
         .arguments = {{"trackName", "Vox"}, {"type", "audio"}, {"position", "D"}, {"name", "Dyn3 Expander/Gate"}},
         .before = gateOnC,
         .success = false,
         .message = "*",
         .after = [this] { EXPECT_NE(insert("Vox", 2), nullptr); }},
        {.label = "the first free slot after a full A",
         .tool = "findFirstFreeInsertSlot",
         .arguments = {{"trackName", "Vox"}, {"trackType", "audio"}},
         .before =
             [this] {
                 // Filling A with an EQ makes B the first free slot, which the row then expects as
                 // the value; the tool's request carries only the track name and type.
                 ASSERT_TRUE(run(facade.loadPlugin("Vox", TrackType::audio, Insert::A,
                                                   Plugin::ofCategory(PluginCategory::eq), {}))
                                 .isSuccess());
             },
         .data = Json{{"value", "B"}},
         .commands = std::vector<std::string>{"FindFirstFreeInsertSlotCommand"},
         .after = [this] { EXPECT_EQ(argumentsOf("FindFirstFreeInsertSlot").back(), (std::vector<std::string>{"Vox", "audio"})); }},
        {.label = "the first free slot within an insert group",
         .tool = "findFirstFreeInsertSlot",
         .arguments = {{"trackName", "Bass"}, {"trackType", "audio"}, {"insertGroup", "F-J"}},
         .data = Json{{"value", "F"}}},
    });
}

} // namespace
} // namespace tandrel::test
