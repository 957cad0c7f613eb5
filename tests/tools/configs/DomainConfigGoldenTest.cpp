// The editing, routing, plug-in, MIDI, view, application and import/export agents as the realtime
// model is shown them, each against its golden file, and the executors each one registers.
// TANDREL_WRITE_GOLDEN=1 rewrites the files instead (then read the diff before committing).

#include "tools/configs/DomainAgentConfigs.h"

#include "ConfigTestSupport.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;
using namespace tandrel::tools;

struct DomainCase {
    std::string agentName;
    std::function<YoxAgentConfig(std::shared_ptr<DAWFacade>)> build;
    // Listed alphabetically, the order in which the test expects toolExecutors() to be walked.
    std::vector<std::string> executors;
};

std::vector<DomainCase> domainCases()
{
    // The plug-in, MIDI and application modules are built through their create functions with
    // nullptr as the first argument; the others take only the facade.
    return {
        {"tandrelEditingManager", &EditingAgentModuleConfig::_createEditingAgent,
         {"clear", "copy", "cut", "duplicateSelection", "getEditMode", "getEditTool", "paste", "redo",
          "repeatSelection", "setEditMode", "setEditTool", "undo"}},
        {"tandrelRoutingManager", &RoutingAgentModule::createRoutingAgent,
         {"addTracksToFolder", "createRoutingFolderFromTracks", "getInputForTrack", "removeSend", "setInputForTrack",
          "setOutputForTrack", "setSendLevel", "setSends"}},
        {"tandrelPluginManager", [](auto facade) { return PluginAgentConfigModule::create(nullptr, facade); },
         {"findFirstFreeInsertSlot", "loadPlugin", "removePlugin", "setPluginPreset"}},
        {"tandrelMidiManager", [](auto facade) { return MidiAgentConfigModule::create(nullptr, facade); },
         {"quantizeMidi"}},
        {"tandrelViewManager", &ViewAgentModuleConfig::_createViewAgent, {"zoomIn", "zoomOut"}},
        {"tandrelApplicationManager",
         [](auto facade) { return YoxApplicationAgentConfigModule::create(nullptr, facade); },
         {}},
        {"tandrelImportExportManager", &ImportExportAgentModuleConfig::_createImportExportAgent, {"exportMix"}},
    };
}

std::string goldenPath(const std::string& agentName)
{
    return sourceDir() + "/tests/tools/configs/golden/" + agentName + ".json";
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DomainConfigGoldenTest, EachConfigurationMatchesItsGoldenFile)
{
    ScopedHome home; // no instruction files: the built-in texts
    // Only the presence of the variable is checked, so any value, even an empty one, switches to
    // writing.
    const bool write = std::getenv("TANDREL_WRITE_GOLDEN") != nullptr;
    auto facade = std::make_shared<RecordingDAWFacade>();
    for (const auto& domain : domainCases()) {
        SCOPED_TRACE(domain.agentName);
        const auto config = domain.build(facade);
        // A newline is appended so the file ends with one, and the comparison is of text, so key
        // order and indentation count.
        const auto shown = AgentConfigMapper::convertAgentToWebRTCFormat(config).dump(2) + "\n";
        if (write) {
            std::ofstream out(goldenPath(domain.agentName), std::ios::binary);
            EXPECT_TRUE(out << shown) << "could not write " << goldenPath(domain.agentName);
            // In writing mode nothing is compared; the loop only writes each file.
            continue;
        }
        EXPECT_EQ(shown, readText(goldenPath(domain.agentName)));
    }
    // Writing is not a comparison: the case shows as skipped, never as passed.
    if (write && !HasFailure())
        GTEST_SKIP() << "wrote the golden files; review the difference and run again without TANDREL_WRITE_GOLDEN";
}

// Every configuration's name, and exactly the executors it registers, in the expected order.
TEST(DomainConfigGoldenTest, ExecutorsCoverTheToolsWithFunctionsOnly)
{
    ScopedHome home;
    auto facade = std::make_shared<RecordingDAWFacade>();
    for (const auto& domain : domainCases()) {
        SCOPED_TRACE(domain.agentName);
        const auto config = domain.build(facade);
        EXPECT_EQ(config.name(), domain.agentName);
        std::vector<std::string> names;
        for (const auto& [name, executor] : config.toolExecutors())
            names.push_back(name);
        // An executor without a tool, or a tool gaining an executor, changes this list and fails
        // the case.
        EXPECT_EQ(names, domain.executors);
    }
}

TEST(DomainConfigGoldenTest, TheApplicationToolsAreOfferedWithoutExecutors)
{
    ScopedHome home;
    // Built with no facade at all, which the application agent accepts since it registers no
    // executors.
    const auto config = YoxApplicationAgentConfigModule::create(nullptr, nullptr);
    std::vector<std::string> tools;
    for (const auto& tool : config.tools())
        tools.push_back(tool.name);
    // Three tools are offered, handleFallback last, yet none of them has an executor.
    EXPECT_EQ(tools, (std::vector<std::string>{"muteYox", "unmuteYox", "handleFallback"}));
    EXPECT_TRUE(config.toolExecutors().empty());
}

} // namespace
} // namespace tandrel::test
