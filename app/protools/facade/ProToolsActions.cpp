/*
 * Wraps the command runner's two entry points for operations whose answer is not needed. Each
 * moves its arguments into the runner call, awaits it, and turns the CommandResult into a
 * CommandResult<void> with withoutValue.
 */
#include "ProToolsActions.h"

#include "protools/runner/ProToolsCommandRunner.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> runSdkAction(ptsl::CommandId commandId, std::string body, ProgressCallback onProgress,
                                              std::string operationName)
{
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(commandId, std::move(body),
                                                                      std::move(onProgress), std::move(operationName));
    // Whatever value the runner answered with is not passed on; callers see only the void result.
    co_return result.withoutValue<void>();
}

QCoro::Task<CommandResult<void>> runScriptAction(std::vector<std::string> arguments, ProgressCallback onProgress,
                                                 std::string scriptFileName)
{
    // The arguments go to the script named by scriptFileName, in the order given.
    const auto result = co_await ProToolsCommandRunner::runAppleScriptCommand(
        std::move(arguments), std::move(onProgress), std::move(scriptFileName));
    co_return result.withoutValue<void>();
}

} // namespace tandrel
