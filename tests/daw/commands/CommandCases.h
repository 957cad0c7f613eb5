#pragma once

#include "daw/fakes/RecordingDAWFacade.h"

#include "daw/commands/AllCommands.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tandrel::test {

// One command class made with sample arguments, and the facade calls its run must make.
struct CommandCase {
    std::string className;
    std::function<std::unique_ptr<CommandBase>(std::shared_ptr<DAWFacade>)> make;
    std::vector<FakeCall> expectedCalls;
    // Sets the fake up so the command runs (a transport state that allows it, say).
    std::function<void(RecordingDAWFacade&)> prepare = {};
};

inline void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.className;
}

// Every concrete command class, once.
const std::vector<CommandCase>& commandCases();

} // namespace tandrel::test
