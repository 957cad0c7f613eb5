#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tandrel::runner {

// What the program is told at start: whether the DAW simulator runs beside it.
struct RunnerOptions {
    // On Linux Pro Tools cannot run: the simulator stands in, unless told otherwise.
    bool startDawSimulator = true;
    // Empty: "dawsim" beside the program.
    std::string dawSimulatorProgram;

    // Reads and removes our own flags ("--no-dawsim") from the argument vector, so the rest goes
    // to the application as it stands; TANDREL_NO_DAWSIM set to anything but "" or "0" does the
    // same as the flag. An address already in TANDREL_PTSL_ADDRESS names a DAW that runs: then no
    // simulator is started either.
    static RunnerOptions fromCommandLine(int& argc, char** argv,
                                         const std::function<std::optional<std::string>(const char*)>& env);
};

inline constexpr const char* kNoDawSimulatorFlag = "--no-dawsim";
inline constexpr const char* kNoDawSimulatorVariable = "TANDREL_NO_DAWSIM";

} // namespace tandrel::runner
