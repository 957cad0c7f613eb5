// The routing agent's tools on the simulator: send levels, inputs and outputs, and the tools the
// DAW layer cannot serve.

#include "tools/common/ToolRow.h"
#include "tools/common/ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

namespace tandrel::test {
namespace {

using tools::RoutingAgentModule;

// Runs the routing agent's tools against a fresh simulator session for each row and checks the
// tool result and the model's sends, inputs and outputs. Each session has Vox, with input In 1 and
// output Out 1-2, and Gtr with defaults. A row may set up state through the facade before the
// config is built and the tool is called. Other tests check that three tools fail with no DAW
// request and that the config gives handleFallback no executor.
class RoutingToolsetSimTest : public ToolsetSimTest {
protected:
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            // Reset, new session and load for every row, so a send set in one row is never present
            // in the next.
            sim().reset();
            createSession();
            load({{"tracks", {{{"name", "Vox"}, {"input", "In 1"}, {"output", "Out 1-2"}}, {{"name", "Gtr"}}}}});
            row.before();
            // Built after before so the agent sees the send or track state that before made.
            const auto config = RoutingAgentModule::createRoutingAgent(borrowed());
            const auto result = call(config, row.tool, row.arguments);
            expectRow(row, result);
            row.after();
        }
    }

    // Sends are an array of objects with position, bus and level; an empty array means no send.
    Json sendsOf(const std::string& track) { return modelTrack(track).at("sends"); }

    // The level is given as JSON text so a row can pass a number, such as "-6", or a quoted
    // string, such as "\"0.5\"", which arrives as a JSON string.
    Json send(const std::string& level) const
    {
        return Json{{"trackName", "Vox"}, {"type", "audio"}, {"position", 2}, {"numberBus", 3}, {"level", Json::parse(level)}};
    }
};

TEST_F(RoutingToolsetSimTest, SendsInputsAndOutputs)
{
    const auto setSend = [this] {
        // Puts a -10 level send at position 2 on bus 3 of Vox, the same position and bus that
        // send() and the remove rows use.
        ASSERT_TRUE(run(facade.setBusLevel("Vox", TrackType::audio, 2, 3, -10.0, {})).isSuccess());
    };
    runRows({
        {.label = "an integer level is set as a real number",
         .tool = "setSendLevel",
         .arguments = send("-6"),
         .message = "",
         .commands = std::vector<std::string>{"SetBusLevelCommand"},
         .after = [this] { EXPECT_EQ(sendsOf("Vox"), (Json{{{"position", 2}, {"bus", 3}, {"level", -6.0}}})); }},
        {.label = "a level given as text is read as a number",
         .tool = "setSendLevel",
         .arguments = send("\"0.5\""),
         .after = [this] { EXPECT_EQ(sendsOf("Vox").at(0).at("level"), 0.5); }},
        {.label = "a level text that is no number is refused before any request",
         .tool = "setSendLevel",
         .arguments = send("\"loud\""),
         .success = false,
         .message = "Error: *",
         .after = [this] { EXPECT_EQ(sendsOf("Vox"), Json::array()); },
         .noDawCall = true,
         .toolName = "LocalCommandTool.setSendLevel"},
        {.label = "a level beyond the host's range is the host's failure",
         .tool = "setSendLevel",
         .arguments = send("40"),
         .success = false,
         .message = "*",
         .after = [this] { EXPECT_EQ(sendsOf("Vox"), Json::array()); }},
        {.label = "a send is removed",
         .tool = "removeSend",
         .arguments = {{"trackName", "Vox"}, {"type", "audio"}, {"position", 2}, {"numberBus", 3}},
         .before = setSend,
         .commands = std::vector<std::string>{"RemoveBusCommand"},
         .after = [this] { EXPECT_EQ(sendsOf("Vox"), Json::array()); }},
        {.label = "removing without the track type leaves the tool",
         .tool = "removeSend",
         .arguments = {{"trackName", "Vox"}, {"position", 2}, {"numberBus", 3}},
         .before = setSend,
         .success = false,
         .message = "Error: *",
         .after = [this] { EXPECT_EQ(sendsOf("Vox").size(), 1u); },
         .noDawCall = true,
         .toolName = "LocalCommandTool.removeSend"},
        {.label = "a position given as text leaves the tool",
         .tool = "removeSend",
         .arguments = {{"trackName", "Vox"}, {"type", "audio"}, {"position", "2"}, {"numberBus", 3}},
         .success = false,
         .message = "Error: *",
         .noDawCall = true,
         .toolName = "LocalCommandTool.removeSend"},
        {.label = "input",
         .tool = "setInputForTrack",
         .arguments = {{"trackName", "Vox"}, {"inputName", "In 3"}, {"rationale", "mic moved"}},
         .message = "",
         .commands = std::vector<std::string>{"SetInputForTrackCommand"},
         .after = [this] { EXPECT_EQ(modelTrack("Vox").at("input"), "In 3"); }},
        {.label = "output",
         .tool = "setOutputForTrack",
         .arguments = {{"trackName", "Gtr"}, {"outputName", "Out 3-4"}},
         .message = "",
         .after = [this] {
             // Only the named track's output changes; Vox keeps Out 1-2.
             EXPECT_EQ(modelTrack("Gtr").at("output"), "Out 3-4");
             EXPECT_EQ(modelTrack("Vox").at("output"), "Out 1-2");
         }},
        {.label = "an output without its name leaves the tool",
         .tool = "setOutputForTrack",
         .arguments = {{"trackName", "Gtr"}},
         .success = false,
         .message = "Error: *",
         .noDawCall = true,
         .toolName = "LocalCommandTool.setOutputForTrack"},
        {.label = "the input is read by name",
         .tool = "getInputForTrack",
         .arguments = {{"name", "Vox"}},
         .data = Json{{"value", "In 1"}},
         .commands = std::vector<std::string>{"GetTrackInputCommand"}},
        {.label = "the input is read by trackName as well",
         .tool = "getInputForTrack",
         .arguments = {{"trackName", "Vox"}},
         .data = Json{{"value", "In 1"}}},
    });
}

TEST_F(RoutingToolsetSimTest, ToolsWithoutADawOperationFailWithoutARequest)
{
    // One argument set carries every field the three tools might ask for, so their failure comes
    // from the missing DAW operation and not from missing arguments.
    const Json arguments{{"trackName", "Vox"},   {"trackType", "audio"},        {"position", 1},
                         {"busNumber", 3},       {"trackNames", {"Vox", "Gtr"}}, {"folderName", "Band"},
                         {"format", "stereo"},   {"timebase", "samples"}};
    std::vector<ToolRow> rows;
    // Each tool name is copied into a string so it can be joined into the expected message.
    for (const std::string tool : {"setSends", "addTracksToFolder", "createRoutingFolderFromTracks"})
        rows.push_back({.label = tool,
                        .tool = tool,
                        .arguments = arguments,
                        .success = false,
                        .message = tool + " is not supported",
                        .data = Json::object(),
                        .commands = std::vector<std::string>{},
                        .after =
                            [this] {
                                // No send, folder change or new track appears, so nothing reached
                                // the model.
                                EXPECT_EQ(sendsOf("Vox"), Json::array());
                                EXPECT_EQ(modelTrack("Vox").at("folder"), modelTrack("Gtr").at("folder"));
                                EXPECT_EQ(model().at("tracks").size(), 2u);
                            },
                        .noDawCall = true});
    runRows(rows);
}

TEST_F(RoutingToolsetSimTest, TheFallbackToolHasNoExecutor)
{
    const auto config = RoutingAgentModule::createRoutingAgent(borrowed());
    // Eight tools have executors and handleFallback is not one of them.
    EXPECT_EQ(config.toolExecutors().size(), 8u);
    EXPECT_EQ(config.toolExecutors().count("handleFallback"), 0u);
}

} // namespace
} // namespace tandrel::test
