// The agents' configurations: what the realtime model is shown for the main agent and the greeter,
// and which row of the agent table each domain module builds from.

#include "tools/configs/AgentConfigTable.h"
#include "tools/configs/DomainAgentConfigs.h"
#include "tools/configs/OrchestratorAgentConfig.h"
#include "tools/configs/ToolSchema.h"

#include "ConfigTestSupport.h"
#include "core/errors/AppError.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;
using namespace tandrel::tools;

// Reads the whole golden file through its stream buffer in binary and parses it once; the main
// agent and the greeter are the keys "yoxAgent" and "tandrelGreeter" of that one object.
Json readGolden()
{
    std::ifstream in(sourceDir() + "/tests/tools/configs/golden/AgentsWebRtcFormat.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// A stand-in for the server-command road: remembers the facade it was given and answers every call
// with a result naming itself.
struct ServerWrapperProbe {
    // The last facade the wrapper was handed, so a test can check that the configuration passes on
    // its own facade rather than another.
    std::shared_ptr<DAWFacade> facade;
    // How many executors the wrapper has built; building the main agent is expected to ask for
    // exactly one.
    int made = 0;

    // The returned wrapper captures this probe, so the probe must outlive every configuration
    // built with it.
    ServerToolCallWrapper wrapper()
    {
        // Each call stores the given facade and counts itself, then hands back an executor that
        // ignores its arguments and memory and answers with a fixed result whose message is "from
        // the server road", so a caller can tell the answer came through this road.
        return [this](std::shared_ptr<DAWFacade> given) -> ToolExecutor {
            facade = std::move(given);
            ++made;
            return [](Json, std::optional<SessionMemory>) -> QCoro::Task<ToolResult> {
                co_return ToolResult{"serverCommand", true, "from the server road", std::nullopt, Json::object()};
            };
        };
    }
};

// With no user files, both agents must serialise to exactly the golden text, and their instruction
// lengths, tool counts, descriptions and modalities are pinned as well.
TEST(AgentConfigsTest, MainAgentAndGreeterMatchTheGoldenFile)
{
    ScopedHome home; // no instruction files: the built-in texts
    const auto golden = readGolden();
    auto facade = std::make_shared<RecordingDAWFacade>();
    ServerWrapperProbe probe;

    // The orchestrator needs a server-command wrapper; the probe's wrapper is given here, and an
    // empty one is rejected in a later test.
    const auto main = createOrchestratorAgent(facade, probe.wrapper());
    const auto greeter = createGreeterAgent();

    // Compared as text so the order of every key counts.
    EXPECT_EQ(AgentConfigMapper::convertAgentToWebRTCFormat(main).dump(2), golden.at("yoxAgent").dump(2));
    EXPECT_EQ(AgentConfigMapper::convertAgentToWebRTCFormat(greeter).dump(2), golden.at("tandrelGreeter").dump(2));

    // characterCount counts code points, not bytes, so a multi-byte character in the built-in text
    // counts once; changing the text by one character breaks these counts.
    EXPECT_EQ(characterCount(main.instructions()), 1393u);
    EXPECT_EQ(characterCount(greeter.instructions()), 491u);
    // Thirteen tools are offered to the model, although the next test shows only one of them has
    // an executor.
    EXPECT_EQ(main.tools().size(), 13u);
    EXPECT_TRUE(greeter.tools().empty());
    EXPECT_EQ(main.description(), "Expert Pro Tools assistant for digital audio workstation operations");
    EXPECT_EQ(greeter.description(), "A concise greeter agent that welcomes users to Tandrel and immediately "
                                     "transfers them to the main assistant.");
    EXPECT_EQ(greeter.modalities(), std::vector<std::string>{"text"});
    EXPECT_TRUE(greeter.downstreamAgents().empty());
}

TEST(AgentConfigsTest, MainAgentHasOnlyTheServerCommandExecutorMadeWithItsFacade)
{
    ScopedHome home;
    auto facade = std::make_shared<RecordingDAWFacade>();
    ServerWrapperProbe probe;

    const auto main = createOrchestratorAgent(facade, probe.wrapper());

    // Exactly one executor is registered in spite of the thirteen tools offered, and it is the
    // server-command one.
    ASSERT_EQ(main.toolExecutors().size(), 1u);
    ASSERT_TRUE(main.toolExecutors().contains("serverCommand"));
    // The wrapper is asked once while the configuration is built, not once per call.
    EXPECT_EQ(probe.made, 1);
    // Equality of the shared pointers: the wrapper received the very facade given to
    // createOrchestratorAgent.
    EXPECT_EQ(probe.facade, facade);
    // run drives the executor's coroutine to its end; the answer comes from the probe's executor.
    const auto result = run(main.toolExecutors().at("serverCommand")(Json::object(), std::nullopt));
    EXPECT_EQ(result.message, "from the server road");
    // The hand-over tools are routed by the orchestrator's controller, never run here.
    EXPECT_TRUE(facade->calls().empty());

    // Building the main agent without a wrapper fails at once with ArgumentError instead of
    // producing an agent without its server road.
    EXPECT_THROW(createOrchestratorAgent(facade, {}), ArgumentError);
}

TEST(AgentConfigsTest, UserFilesReplaceTheBuiltInTextsOnly)
{
    ScopedHome home;
    home.writeInstructions("YoxAgentInstructions.txt", "Main text from the user");
    // An empty user file is still a usable file: the greeter's instructions become empty rather
    // than falling back to the built-in text.
    home.writeInstructions("GreeterAgentInstructions.txt", "");
    const auto golden = readGolden();
    ServerWrapperProbe probe;

    const auto main = createOrchestratorAgent(std::make_shared<RecordingDAWFacade>(), probe.wrapper());
    const auto greeter = createGreeterAgent();

    EXPECT_EQ(main.instructions(), "Main text from the user");
    EXPECT_EQ(greeter.instructions(), "");
    // Only the instructions change with user files; the tools part still matches the golden text.
    EXPECT_EQ(AgentConfigMapper::convertAgentToWebRTCFormat(main).at("tools").dump(),
              golden.at("yoxAgent").at("tools").dump());
}

TEST(AgentConfigsTest, MissingFilesAreLoggedWithEachAgentsLabel)
{
    ScopedHome home;
    LogCapture log;
    ServerWrapperProbe probe;

    createOrchestratorAgent(std::make_shared<RecordingDAWFacade>(), probe.wrapper());
    createGreeterAgent();

    // Passing false only builds the path, so the folder stays absent and both lookups report the
    // file as not found.
    const auto folder = home.instructionsFolder(false);
    // logMessages drops the "[I] TIME: <time>" prefix; the lines come in build order, main agent
    // first.
    EXPECT_EQ(logMessages(log.text(), 'I'),
              (std::vector<std::string>{
                  "YoxAgent instructions file not found at " + folder + "YoxAgentInstructions.txt.",
                  "GreeterAgent instructions file not found at " + folder + "GreeterAgentInstructions.txt."}));
}

struct DomainCase {
    std::string instanceName;
    std::string agentName;
    std::string fileName;
    std::string logLabel;
    std::string description;
    // Whether the agent offers the handleFallback tool to the model.
    bool offersFallback;
};

// Written out here rather than read from the table, so a row that is wired to the wrong module or
// file shows.
const std::vector<DomainCase> domainCases{
    {"session_agent", "tandrelSessionManager", "SessionAgentInstructions.txt", "SessionAgent",
     "A concise session manager", true},
    {"track_agent", "tandrelTrackManager", "TrackAgentInstructions.txt", "TrackAgent",
     "A track management agent for creating, editing and controlling tracks", true},
    {"midi_agent", "tandrelMidiManager", "MidiAgentInstructions.txt", "MidiAgent",
     "A MIDI management agent for MIDI operations", true},
    {"navigation_agent", "tandrelNavigationManager", "NavigationAgentInstructions.txt", "Navigation agent",
     "A navigation agent for timeline and session navigation", true},
    {"routing_agent", "tandrelRoutingManager", "RoutingAgentInstructions.txt", "Routing agent",
     "A routing management agent for sends, inputs, outputs and track organization", true},
    {"sound_agent", "tandrelSoundManager", "SoundAgentInstructions.txt", "SoundAgent",
     "A sound character management agent for applying Tandrel track presets", true},
    {"plugin_agent", "tandrelPluginManager", "PluginAgentInstructions.txt", "PluginAgent",
     "A plugin management agent for adding, removing, and configuring ProTools plugins", true},
    {"transport_agent", "tandrelTransportManager", "TransportAgentInstructions.txt", "TransportAgent",
     "A transport control agent for playback and recording", true},
    {"view_agent", "tandrelViewManager", "ViewAgentInstructions.txt", "View agent",
     "A view agent for changing views and zoom level", false},
    {"editing_agent", "tandrelEditingManager", "EditingAgentInstructions.txt", "Editing agent",
     "An editing agent for duplicating and repeating selections", false},
    {"import_export_agent", "tandrelImportExportManager", "ImportExportAgentInstructions.txt", "ImportExport agent",
     "An import and export agent for exporting mix", false},
    {"yoxapplication_agent", "tandrelApplicationManager", "YoxApplicationAgentInstructions.txt",
     "YoxApplicationAgent", "An application control agent for Yox application functions", true},
};

TEST(AgentConfigsTest, EachDomainModuleBuildsItsOwnRow)
{
    const auto& factories = domainAgentConfigFactories();
    // The counts must agree before the loop indexes both lists by the same position, so a factory
    // added without a case fails here.
    ASSERT_EQ(factories.size(), domainCases.size());
    ScopedHome home;
    auto facade = std::make_shared<RecordingDAWFacade>();

    // The factories and the cases are paired by position, so their orders must match.
    for (std::size_t i = 0; i < domainCases.size(); ++i) {
        const auto& c = domainCases[i];
        SCOPED_TRACE(c.instanceName);
        EXPECT_EQ(factories[i].instanceName, c.instanceName);

        // A fresh capture for each agent, so only this agent's lookup lines are compared.
        LogCapture log;
        // Built before any file exists, so exactly one info line naming this agent's label and
        // file is expected.
        const auto withoutFile = factories[i].create(nullptr, facade);
        EXPECT_EQ(logMessages(log.text(), 'I'),
                  std::vector<std::string>{c.logLabel + " instructions file not found at "
                                           + home.instructionsFolder(false) + c.fileName + "."});

        // writeInstructions creates the folder if needed, so the next build finds the file.
        home.writeInstructions(c.fileName, "Instructions of " + c.instanceName);
        const auto config = factories[i].create(nullptr, facade);
        EXPECT_EQ(config.name(), c.agentName);
        EXPECT_EQ(config.description(), c.description);
        EXPECT_EQ(config.instructions(), "Instructions of " + c.instanceName);
        EXPECT_EQ(config.modalities(), std::vector<std::string>{"text"});
        EXPECT_TRUE(config.downstreamAgents().empty());

        // Every lookup reads the file again.
        home.writeInstructions(c.fileName, "Changed");
        EXPECT_EQ(factories[i].create(nullptr, facade).instructions(), "Changed");

        const auto& tools = config.tools();
        // handleFallback is counted among the tools shown to the model, while the next check shows
        // no agent registers an executor for it.
        const auto fallbacks = std::count_if(tools.begin(), tools.end(),
                                             [](const AgentTool& tool) { return tool.name == "handleFallback"; });
        EXPECT_EQ(fallbacks, c.offersFallback ? 1 : 0);
        EXPECT_FALSE(config.toolExecutors().contains("handleFallback"));
    }
    // Building every domain configuration never sends a call to the facade.
    EXPECT_TRUE(facade->calls().empty());
}

TEST(AgentConfigsTest, TableHoldsEveryAgentOnce)
{
    const auto& table = agentConfigTable();
    // Fourteen rows: the twelve domain agents plus the main agent and the greeter; the two sets
    // show no name or file is repeated.
    ASSERT_EQ(table.size(), 14u);
    std::set<std::string> names;
    std::set<std::string> files;
    for (const auto& row : table) {
        names.insert(row.agentName);
        files.insert(row.instructionsFile);
    }
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(files.size(), 14u);
    // The main agent and the greeter rows carry no instance name, unlike the domain rows checked
    // above.
    EXPECT_FALSE(agentConfigRow("yoxAgent").instanceName.has_value());
    EXPECT_FALSE(agentConfigRow("tandrelGreeter").instanceName.has_value());
    // Looking up a name that no row holds throws instead of returning an empty row.
    EXPECT_THROW(agentConfigRow("tandrelNobody"), ArgumentError);
}

TEST(AgentConfigsTest, FallbackToolFollowsTheSharedSchema)
{
    const auto expected = Json::parse(R"({
      "type": "function",
      "name": "handleFallback",
      "description": "Use this when a sub-agent cannot complete a task and you need to provide alternative approaches or ask for clarification. This helps you gracefully handle situations where specialized agents reach their limits.",
      "parameters": {
        "type": "object",
        "properties": {
          "originalRequest": {"type": "string", "description": "The original user request that could not be completed."},
          "failedAgent": {"type": "string", "description": "The name of the agent that could not complete the task."},
          "reason": {"type": "string", "description": "Why the task could not be completed."},
          "alternativeApproach": {"type": "string", "description": "Your suggested alternative approach or clarification request."}
        },
        "required": ["originalRequest", "failedAgent", "reason", "alternativeApproach"]
      }
    })");
    // Compared as dumped text, so the order of keys and of the required list matters, not only
    // their content.
    EXPECT_EQ(handleFallbackTool().toJson().dump(), expected.dump());

    // Without required names the list is still there, empty and last.
    EXPECT_EQ(toolParameters({{"b", rationaleProperty()}, {"a", stringProperty("x")}}).dump(),
              R"({"type":"object","properties":{"b":{"type":"string","description":"The consideration the model )"
              R"(took when deciding to launch this tool"},"a":{"type":"string","description":"x"}},"required":[]})");
}

} // namespace
} // namespace tandrel::test
