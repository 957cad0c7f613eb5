#pragma once

#include "daw/commands/CommandResult.h"
#include "daw/commands/ProgressCallback.h"
#include "protools/ptsl/CommandId.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace tandrel {

// An operation that changes the session and answers nothing: the runner's outcome without its
// value, through PTSL or through an AppleScript file.
QCoro::Task<CommandResult<void>> runSdkAction(ptsl::CommandId commandId, std::string body, ProgressCallback onProgress,
                                              std::string operationName);
QCoro::Task<CommandResult<void>> runScriptAction(std::vector<std::string> arguments, ProgressCallback onProgress,
                                                 std::string scriptFileName);

} // namespace tandrel
