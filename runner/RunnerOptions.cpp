/*
 * Builds RunnerOptions by removing "--no-dawsim" from argv in place, then lets two environment
 * variables also turn the simulator off.
 */
#include "RunnerOptions.h"

#include "core/platform/EnvironmentSwitch.h"

#include <cstring>

namespace tandrel::runner {

RunnerOptions RunnerOptions::fromCommandLine(int& argc, char** argv,
                                             const std::function<std::optional<std::string>(const char*)>& env)
{
    RunnerOptions options;
    // argv[0] is always kept; e.g. {prog, --no-dawsim, -x} becomes {prog, -x} with argc 2 and
    // argv[2] set to null.
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        if (std::strcmp(argv[i], kNoDawSimulatorFlag) == 0)
            options.startDawSimulator = false;
        else
            argv[kept++] = argv[i];
    }
    if (kept < argc)
        argv[kept] = nullptr;
    argc = kept;

    if (const auto value = env(kNoDawSimulatorVariable); value && isSwitchOn(*value))
        options.startDawSimulator = false;
    if (const auto address = env("TANDREL_PTSL_ADDRESS"); address && !address->empty())
        options.startDawSimulator = false;
    return options;
}

} // namespace tandrel::runner
