/*
 * Builds each domain agent's configuration from three sources: the table row for the agent's name,
 * description and instruction file; the domain's toolset for built-in text, tools and executor
 * maker; and the facade. Each module's create names its agent and its toolset and hands both to
 * buildDomainAgentConfig, which joins them. domainAgentConfigFactories pairs every create with the
 * instance name the container registers it under. Only the factory list is kept between calls, so
 * each create loads the instruction file again.
 */
#include "DomainAgentConfigs.h"

#include "tools/configs/AgentConfigTable.h"
#include "tools/configs/AgentInstructions.h"

#include <utility>

namespace tandrel::tools {

using agents::ToolExecutor;
using agents::YoxAgentConfig;

YoxAgentConfig buildDomainAgentConfig(std::string_view agentName, const DomainToolset& toolset, FacadePtr facade)
{
    // The lookup comes first, so a name the table does not hold raises ArgumentError before any
    // instruction file is touched.
    const auto& row = agentConfigRow(agentName);
    // Never throws; a missing, oversized or non-UTF-8 file yields the toolset's built-in text,
    // which is empty for the placeholder toolsets.
    auto instructions
        = loadAgentInstructions(AgentInstructionsSource{row.instructionsFile, row.logLabel, toolset.builtInInstructions});
    // Starts empty, and stays empty for a toolset that gives no maker, such as the placeholders
    // that offer only handleFallback.
    std::map<std::string, ToolExecutor> executors;
    // Calling an empty std::function would throw std::bad_function_call, so the maker is called
    // only when set.
    if (toolset.makeExecutors)
        executors = toolset.makeExecutors(std::move(facade));
    // The name passed in only selects the row; the record takes the row's own name and
    // description, and a copy of the toolset's tools.
    return YoxAgentConfig(row.agentName, row.description, std::move(instructions), toolset.tools,
                          std::move(executors));
}

YoxAgentConfig SessionAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    // The settings repository is dropped unread; only the facade reaches the toolset's executors.
    return buildDomainAgentConfig("tandrelSessionManager", sessionAgentToolset(), std::move(facade));
}

YoxAgentConfig TrackAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelTrackManager", trackAgentToolset(), std::move(facade));
}

YoxAgentConfig MidiAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelMidiManager", midiAgentToolset(), std::move(facade));
}

YoxAgentConfig NavigationAgentModule::create(SettingsPtr, FacadePtr facade)
{
    // Forwards to the facade-only builder, so code that holds no settings repository can build the
    // same configuration.
    return createNavigationAgent(std::move(facade));
}

YoxAgentConfig NavigationAgentModule::createNavigationAgent(FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelNavigationManager", navigationAgentToolset(), std::move(facade));
}

YoxAgentConfig RoutingAgentModule::create(SettingsPtr, FacadePtr facade)
{
    return createRoutingAgent(std::move(facade));
}

YoxAgentConfig RoutingAgentModule::createRoutingAgent(FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelRoutingManager", routingAgentToolset(), std::move(facade));
}

YoxAgentConfig SoundAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelSoundManager", soundAgentToolset(), std::move(facade));
}

YoxAgentConfig PluginAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelPluginManager", pluginAgentToolset(), std::move(facade));
}

YoxAgentConfig TransportAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelTransportManager", transportAgentToolset(), std::move(facade));
}

YoxAgentConfig ViewAgentModuleConfig::create(SettingsPtr, FacadePtr facade)
{
    return _createViewAgent(std::move(facade));
}

YoxAgentConfig ViewAgentModuleConfig::_createViewAgent(FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelViewManager", viewAgentToolset(), std::move(facade));
}

YoxAgentConfig EditingAgentModuleConfig::create(SettingsPtr, FacadePtr facade)
{
    return _createEditingAgent(std::move(facade));
}

YoxAgentConfig EditingAgentModuleConfig::_createEditingAgent(FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelEditingManager", editingAgentToolset(), std::move(facade));
}

YoxAgentConfig ImportExportAgentModuleConfig::create(SettingsPtr, FacadePtr facade)
{
    return _createImportExportAgent(std::move(facade));
}

YoxAgentConfig ImportExportAgentModuleConfig::_createImportExportAgent(FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelImportExportManager", importExportAgentToolset(), std::move(facade));
}

YoxAgentConfig YoxApplicationAgentConfigModule::create(SettingsPtr, FacadePtr facade)
{
    return buildDomainAgentConfig("tandrelApplicationManager", applicationAgentToolset(), std::move(facade));
}

const std::vector<DomainAgentConfigFactory>& domainAgentConfigFactories()
{
    // Built once on first call, as a function-local static; each static create converts to the
    // std::function member, and the list holds the twelve domain agents in the same order as the
    // modules.
    static const std::vector<DomainAgentConfigFactory> factories{
        {"session_agent", &SessionAgentConfigModule::create},
        {"track_agent", &TrackAgentConfigModule::create},
        {"midi_agent", &MidiAgentConfigModule::create},
        {"navigation_agent", &NavigationAgentModule::create},
        {"routing_agent", &RoutingAgentModule::create},
        {"sound_agent", &SoundAgentConfigModule::create},
        {"plugin_agent", &PluginAgentConfigModule::create},
        {"transport_agent", &TransportAgentConfigModule::create},
        {"view_agent", &ViewAgentModuleConfig::create},
        {"editing_agent", &EditingAgentModuleConfig::create},
        {"import_export_agent", &ImportExportAgentModuleConfig::create},
        {"yoxapplication_agent", &YoxApplicationAgentConfigModule::create},
    };
    return factories;
}

} // namespace tandrel::tools
