#pragma once

#include "FixedSessionFolder.h"
#include "dawsim/DawSimProcess.h"
#include "protools/facade/ProToolsFacade.h"
#include "protools/ptsl/CommandId.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// One DAW simulator for the whole test program, with the process-wide PTSL bridge, the osascript
// stand-in and our script assets pointed at it. The bridge is initialised once per process, so
// the environment is set before that and the simulator is reset between tests instead.
class FacadeTestBed {
public:
    static constexpr const char* sessionFolder = "/Users/tester/Documents/Tandrel Sessions";

    // Starts the simulator and the bridge; later calls do nothing. Short runner waits.
    static void start();
    static void stop();

    static dawsim::DawSimProcess& sim();
    static ProToolsFacade& facade();
    static std::shared_ptr<ProToolsFacade> sharedFacade();

    // The simulator's state, parsed.
    static nlohmann::ordered_json state();
    // The bodies of the logged requests with this command id, in order.
    static std::vector<std::string> bodies(std::int32_t commandId);
    // The command ids of every logged request, in order.
    static std::vector<std::int32_t> commandIds();

private:
    static inline std::unique_ptr<dawsim::DawSimProcess> s_sim;
    static inline std::shared_ptr<ProToolsFacade> s_facade;
};

// The number the simulator logs a command under.
constexpr std::int32_t id(ptsl::CommandId command)
{
    return static_cast<std::int32_t>(command);
}

// A completed answer with this body, and a failed one with this error, to inject.
dawsim::SimAnswer answerWithBody(std::string body);
dawsim::SimAnswer failedAnswer(std::string error);

// Makes a session named `name` through the facade and fails the test when that does not work.
void createSessionOrFail(const std::string& name);

} // namespace tandrel::test
