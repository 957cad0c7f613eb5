#pragma once

#include "agents/records/AgentRecords.h"
#include "tools/configs/DomainToolsets.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {
class ApplicationSettingsRepository;
class DAWFacade;
} // namespace tandrel

namespace tandrel::tools {

// The configuration of the domain agent named in the table: its row's name and description, the
// instructions loaded anew (user file or the toolset's built-in text), the toolset's tools and
// its executors bound to the facade.
agents::YoxAgentConfig buildDomainAgentConfig(std::string_view agentName, const DomainToolset& toolset,
                                              std::shared_ptr<DAWFacade> facade);

// The twelve configuration modules. Each create takes the settings repository, as the container
// hands every module the same two services; none of them reads it.
using SettingsPtr = std::shared_ptr<ApplicationSettingsRepository>;
using FacadePtr = std::shared_ptr<DAWFacade>;

struct SessionAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};
struct TrackAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};
struct MidiAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};
struct NavigationAgentModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
    static agents::YoxAgentConfig createNavigationAgent(FacadePtr facade);
    // The tools in the order the model is shown them, and the executors bound to the facade.
    static std::vector<agents::AgentTool> _createNavigationTools();
    static std::map<std::string, agents::ToolExecutor> _createToolLogic(FacadePtr facade);
};
struct RoutingAgentModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
    static agents::YoxAgentConfig createRoutingAgent(FacadePtr facade);
};
struct SoundAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};
struct PluginAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};
struct TransportAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};
struct ViewAgentModuleConfig {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
    static agents::YoxAgentConfig _createViewAgent(FacadePtr facade);
};
struct EditingAgentModuleConfig {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
    static agents::YoxAgentConfig _createEditingAgent(FacadePtr facade);
};
struct ImportExportAgentModuleConfig {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
    static agents::YoxAgentConfig _createImportExportAgent(FacadePtr facade);
};
struct YoxApplicationAgentConfigModule {
    static agents::YoxAgentConfig create(SettingsPtr settings, FacadePtr facade);
};

// What the service container registers: one factory per domain agent under its instance name.
// Every call builds the configuration anew and reads its instruction file again.
struct DomainAgentConfigFactory {
    std::string instanceName;
    std::function<agents::YoxAgentConfig(SettingsPtr, FacadePtr)> create;
};
const std::vector<DomainAgentConfigFactory>& domainAgentConfigFactories();

} // namespace tandrel::tools
