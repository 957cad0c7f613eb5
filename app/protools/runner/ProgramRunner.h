#pragma once

#include "protools/runner/ProgramOutcome.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <string>
#include <vector>

namespace tandrel {

// Runs a program as a child process of ours, without a shell: the arguments reach it exactly as
// given. The event loop stays free while it runs.
class ProgramRunner {
public:
    // Resumes when the program has ended. Raises AppError when it cannot be started, and
    // TimeoutError when it is still running after `limit`: it is killed then.
    static QCoro::Task<ProgramOutcome> run(std::string program, std::vector<std::string> arguments,
                                           std::chrono::milliseconds limit);
};

} // namespace tandrel
