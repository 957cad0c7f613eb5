// Tool arguments as the speech model writes them: the first byte picks one tool of all the domain
// agents, the rest is the "arguments" text of its function call. The call is read as the runtime
// reads it and run against a facade that records and answers at once. A tool answers with a
// result whose output can be sent back, or refuses with our own error; nothing else escapes.

#include "FuzzSupport.h"

#include "agents/records/AgentRecords.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "tools/configs/DomainAgentConfigs.h"

#include "support/TestSupport.h"

#include <map>
#include <string>
#include <vector>

using namespace tandrel;
using fuzz::refusalsAllowed;

namespace {

std::shared_ptr<test::RecordingDAWFacade> facade;
std::vector<std::pair<std::string, agents::ToolExecutor>> executors;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startQt();
    facade = std::make_shared<test::RecordingDAWFacade>();
    for (const auto& factory : tools::domainAgentConfigFactories()) {
        const auto config = factory.create(nullptr, facade);
        for (const auto& [name, executor] : config.toolExecutors())
            executors.emplace_back(factory.instanceName + "." + name, executor);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || executors.empty())
        return 0;
    const auto& picked = executors[data[0] % executors.size()];
    const std::string& name = picked.first;
    const agents::ToolExecutor& executor = picked.second;
    Json call = Json::object();
    call["name"] = name;
    call["arguments"] = std::string(fuzz::textOf(data + 1, size - 1));
    call["call_id"] = "call_1";
    Json request;
    if (!refusalsAllowed([&] { request = agents::AgentConfigMapper::convertFunctionCallToToolRequest(call); }))
        return 0;
    refusalsAllowed([&] {
        const agents::ToolResult result = test::run(executor(request["arguments"], std::nullopt));
        (void)agents::AgentConfigMapper::convertToolResultToFunctionCallOutput("call_1", result);
    });
    facade->clearCalls();
    return 0;
}
