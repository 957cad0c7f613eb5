/*
 * Builds the whole voice assistant for tests: twelve domain sub-agents, each with its own
 * WebSocket connector and function-call controller, and an orchestrator whose controller routes
 * calls to them. Every part shares one facade, the SessionPassImpl singleton and the hook doubles,
 * and the recording doubles from OrchestratorDoubles.h stand in for message storage and audio
 * devices. The track agent is the only one given the muteTracks tool and its own URL, so tests can
 * aim a tool call at it while the others share one URL. Every orchestrator state change is
 * appended to states for tests to read after the fact.
 */
#pragma once

#include "OrchestratorDoubles.h"

#include "agents/orchestrator/OrchestratorAgentFunctionCallController.h"
#include "agents/orchestrator/OrchestratorAgentImpl.h"
#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "peers/ClientSecrets.h"
#include "realtime/connector/WebSocketAgentConnector.h"
#include "support/agents/AgentHookDoubles.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// A secret the fake backend could have issued, good for the whole run of a test program.
inline const std::string kSecret = peers::mintClientSecret(std::chrono::hours(1));

// A domain configuration with no tools, or with one tool that mutes tracks.
inline agents::YoxAgentConfig configOf(const std::string& name, std::shared_ptr<DAWFacade> facade, bool withMute)
{
    using namespace agents;

    std::vector<AgentTool> tools;
    std::map<std::string, ToolExecutor> executors;
    if (withMute) {
        // The tool forwards to the standard track update with a fixed mute-true body, so the
        // model's arguments only pick the tracks.
        tools::LocalToolFunction mute{
            "muteTracks", [](Json arguments, std::optional<SessionMemory>, std::shared_ptr<DAWFacade> daw) {
                return tools::runStandardTool("muteTracks",
                                              Json{{"operationType", "track"},
                                                   {"action", "update"},
                                                   {"updateType", {{"trackUpdateAction", "mute"}, {"value", true}}}},
                                              std::move(arguments), std::move(daw));
            }};
        AgentTool tool;
        tool.name = "muteTracks";
        tool.description = "Mutes tracks";
        tools.push_back(tool);
        // The executor key, the AgentTool name and the local function's name are all "muteTracks"
        // and must match for the call to reach this executor.
        executors["muteTracks"] = tools::wrapLocalToolCall(mute, facade);
    }
    return YoxAgentConfig(name, name, "Work on the session.", tools, executors);
}

namespace harness {
using namespace agents;

// Everything the container would build for the voice conversation.
class Assistant {
public:
    Assistant(std::shared_ptr<DAWFacade> facade, const std::string& trackUrl, const std::string& otherUrl,
              const std::string& voiceUrl, std::chrono::milliseconds responseTimeout)
        : facade(facade), system(facade), memory(facade), integration(system, memory),
          executor(integration, facade, SessionPassImpl::instance(), hooks.tracer, notifier, repository)
    {
        // The system is initialised before any sub-agent is built from it.
        system.initialize();
        realtime::BaseAgentSettings base;
        base.responseTimeout = responseTimeout;
        // Only url is copied into the URL getter. The lambda itself holds references to base and
        // this and is used only during construction.
        auto services = [&](const std::string& url) {
            return SubAgentServices{system, hooks.costs, SessionPassImpl::instance(), hooks.tracer,
                                    &hooks.sessionUsage, [url] { return url; }, base};
        };
        auto controller = [&]() -> DomainFunctionCallController& {
            // Each sub-agent gets its own controller. The controllers are kept through unique_ptr,
            // so the references handed out stay valid when the vector grows.
            controllers.push_back(std::make_unique<DomainFunctionCallController>(executor, hooks.tracer, notifier));
            return *controllers.back();
        };
        auto connector = [] { return std::make_unique<realtime::WebSocketAgentConnector>(); };
        session = std::make_unique<SessionAgent>(configOf("tandrelSessionManager", facade, false), connector(),
                                                 controller(), services(otherUrl));
        track = std::make_unique<TrackAgent>(configOf("tandrelTrackManager", facade, true), connector(), controller(),
                                             services(trackUrl), enricher);
        midi = std::make_unique<MidiAgent>(configOf("tandrelMidiManager", facade, false), connector(), controller(),
                                           services(otherUrl));
        navigation = std::make_unique<NavigationAgent>(configOf("tandrelNavigationManager", facade, false), connector(),
                                                       controller(), services(otherUrl));
        routing = std::make_unique<RoutingAgent>(configOf("tandrelRoutingManager", facade, false), connector(),
                                                 controller(), services(otherUrl));
        sound = std::make_unique<SoundAgent>(configOf("tandrelSoundManager", facade, false), connector(), controller(),
                                             services(otherUrl), enricher);
        plugin = std::make_unique<PluginAgent>(configOf("tandrelPluginManager", facade, false), connector(),
                                               controller(), services(otherUrl));
        transport = std::make_unique<TransportAgent>(configOf("tandrelTransportManager", facade, false), connector(),
                                                     controller(), services(otherUrl));
        view = std::make_unique<ViewAgent>(configOf("tandrelViewManager", facade, false), connector(), controller(),
                                           services(otherUrl));
        editing = std::make_unique<EditingAgent>(configOf("tandrelEditingManager", facade, false), connector(),
                                                 controller(), services(otherUrl));
        importExport = std::make_unique<ImportExportAgent>(configOf("tandrelImportExportManager", facade, false),
                                                           connector(), controller(), services(otherUrl));
        application = std::make_unique<YoxApplicationAgent>(configOf("tandrelApplicationManager", facade, false),
                                                             connector(), controller(), services(otherUrl));

        // The slot order matches all(), so a sub-agent keeps the same position in both lists.
        SubAgentSlots routed{*session, *track,     *midi, *navigation, *routing,      *sound,
                            *plugin,  *transport, *view, *editing,    *importExport, *application};
        using Services = agents::OrchestratorAgentFunctionCallController::Services;
        Services controllerServices{executor, routed, SessionPassImpl::instance(), messages, audio, repository,
                                    hooks.tracer, notifier, [] { return std::optional<std::string>(kSecret); }, {}};
        orchestratorController = std::make_unique<OrchestratorAgentFunctionCallController>(std::move(controllerServices));
        // init() runs on the controller before the orchestrator that uses it is built.
        orchestratorController->init();
        OrchestratorAgentSettings settings;
        settings.url = [voiceUrl] { return voiceUrl; };
        settings.base = base;
        orchestrator = std::make_unique<OrchestratorAgentImpl>(
            integration, facade, std::make_unique<realtime::WebSocketAgentConnector>(), *orchestratorController,
            hooks.costs, SessionPassImpl::instance(), memory, hooks.tracer, &hooks.sessionUsage, settings);
        // The listener is attached after every part exists, so only changes made after
        // construction are recorded.
        stateSubscription = repository.orchestratorAgentStateStream().listen(
            [this](const OrchestratorAgentState& state) { states.push_back(state); });
    }

    // The twelve sub-agents in slot order. The pointers are all non-null once the constructor has
    // finished.
    std::vector<SubAgent*> all() const
    {
        return {session.get(), track.get(), midi.get(), navigation.get(), routing.get(), sound.get(),
                plugin.get(), transport.get(), view.get(), editing.get(), importExport.get(), application.get()};
    }
    bool allSubAgentsConnected() const
    {
        for (auto* agent : all()) {
            if (!agent->isConnected())
                return false;
        }
        return true;
    }
    bool anySubAgentConnected() const
    {
        for (auto* agent : all()) {
            if (agent->isConnected())
                return true;
        }
        return false;
    }

    std::shared_ptr<DAWFacade> facade;
    AgentHookDoubles hooks;
    YoxAgentSystem system;
    OptimizedSessionMemoryProvider memory;
    AgentIntegrationImpl integration;
    ClearConversationHistoryNotifier notifier;
    OrchestratorAgentRepositoryImpl repository;
    LegacyToolExecutor executor;
    InstrumentDefaultsPromptEnricher enricher;
    RecordingMessageRepository messages;
    RecordingAudioDevices audio;
    std::vector<std::unique_ptr<DomainFunctionCallController>> controllers;
    std::unique_ptr<SessionAgent> session;
    std::unique_ptr<TrackAgent> track;
    std::unique_ptr<MidiAgent> midi;
    std::unique_ptr<NavigationAgent> navigation;
    std::unique_ptr<RoutingAgent> routing;
    std::unique_ptr<SoundAgent> sound;
    std::unique_ptr<PluginAgent> plugin;
    std::unique_ptr<TransportAgent> transport;
    std::unique_ptr<ViewAgent> view;
    std::unique_ptr<EditingAgent> editing;
    std::unique_ptr<ImportExportAgent> importExport;
    std::unique_ptr<YoxApplicationAgent> application;
    std::unique_ptr<OrchestratorAgentFunctionCallController> orchestratorController;
    // Members are destroyed in reverse order, so the orchestrator goes before its controller and
    // the sub-agents, and those go before the executor and system they reference.
    std::unique_ptr<OrchestratorAgentImpl> orchestrator;
    std::vector<OrchestratorAgentState> states;
    // Declared last so that it is released first, before the repository whose stream it listens to
    // and the states vector its callback fills.
    Subscription stateSubscription;
};

} // namespace harness

using harness::Assistant;

} // namespace tandrel::test
