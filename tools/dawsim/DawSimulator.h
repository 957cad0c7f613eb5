#pragma once

#include "CommandHandlerTable.h"
#include "CommandRequest.h"
#include "LoggedCalls.h"
#include "ScriptAnswer.h"
#include "ScriptHandlerTable.h"
#include "SimAnswer.h"
#include "SimJson.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// The simulated host: answers PTSL requests and AppleScript runs, and takes the tests'
// instructions. Thread-safe; the transport calls it from its own threads.
class DawSimulator {
public:
    DawSimulator();

    // One PTSL request: logged, then answered by an injected answer if one is queued for its
    // command id, else by the command's handler. Waits the answer's delay before returning;
    // nothing when the simulator began to shut down before the delay was over, since the
    // host went away without answering.
    std::optional<SimAnswer> answer(const CommandRequest& request);
    bool launchHost();
    // One AppleScript run, as answer() does for PTSL requests.
    std::optional<ScriptAnswer> runScript(const std::string& name, const std::vector<std::string>& args);

    void inject(std::int32_t commandId, std::vector<SimAnswer> answers);
    void injectScript(const std::string& name, std::vector<ScriptAnswer> answers);
    std::vector<LoggedRequest> requestLog() const;
    std::vector<LoggedScript> scriptLog() const;
    Json state() const;
    void setHostReady(bool ready);
    void setLaunchResult(bool launched);
    void reset();

    // Ends every delay under way, so the transport can stop; the delayed answers are not given.
    void shutdown();

private:
    SimAnswer dispatch(const CommandRequest& request);
    // False when shutting down cut the wait short (or had begun before it).
    bool waitFor(std::int32_t delayMs);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_shuttingDown = false;

    HostState m_state;
    CommandHandlerTable m_commands;
    ScriptHandlerTable m_scripts;
    std::map<std::int32_t, std::deque<SimAnswer>> m_injected;
    std::map<std::string, std::deque<ScriptAnswer>> m_injectedScripts;
    std::vector<LoggedRequest> m_requestLog;
    std::vector<LoggedScript> m_scriptLog;
};

} // namespace tandrel::dawsim
