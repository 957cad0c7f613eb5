#pragma once

#include "daw/commands/CommandResult.h"
#include "daw/commands/ProgressCallback.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace tandrel {

// Requests that more than one facade operation sends.
class ProToolsHelperUtils {
public:
    // select true makes the named tracks the whole selection; false takes them out of it and
    // leaves the rest selected. The runner's result, unchanged.
    static QCoro::Task<CommandResult<void>> selectTracksByName(std::vector<std::string> trackNames, bool select,
                                                               ProgressCallback onProgress);
};

} // namespace tandrel
