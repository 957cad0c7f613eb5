#pragma once

#include "dawsim/LoggedCalls.h"
#include "dawsim/ScriptAnswer.h"
#include "dawsim/SimAnswer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// A DAW simulator in its own process, for tests: started on a free loopback port, driven over
// its control service, ended when this object goes (or by stop()). The simulator also ends on
// its own when the test process dies.
//
// Control calls throw std::runtime_error when the simulator does not answer.
class DawSimProcess {
public:
    // `program` defaults to $TANDREL_BIN_DIR/dawsim, else the build's dawsim. Throws
    // std::runtime_error when the simulator does not come up.
    explicit DawSimProcess(std::string program = {});
    ~DawSimProcess();

    DawSimProcess(const DawSimProcess&) = delete;
    DawSimProcess& operator=(const DawSimProcess&) = delete;

    int port() const;
    // "127.0.0.1:<port>"
    std::string address() const;
    // Points the PTSL client (TANDREL_PTSL_ADDRESS) and the osascript stand-in
    // (TANDREL_DAWSIM_CONTROL) of this process, and of programs it starts, at this simulator.
    void exportAddress() const;

    // Queues answers for the next requests with this command id, before any handler.
    void inject(std::int32_t commandId, std::vector<SimAnswer> answers);
    void injectScript(const std::string& name, std::vector<ScriptAnswer> answers);
    std::vector<LoggedRequest> requestLog();
    std::vector<LoggedScript> scriptLog();
    // The simulator's state as JSON text (host, tasks, pending answers, counts).
    std::string stateJson();
    void setHostReady(bool ready);
    void setLaunchResult(bool launched);
    void reset();
    // Runs a script by name as the osascript stand-in would.
    ScriptAnswer runScript(const std::string& name, const std::vector<std::string>& args);

    bool running() const;
    // Ends the simulator now, as a host that goes away; later control calls throw.
    void stop();

private:
    struct Control;

    int m_pid = -1;
    int m_stdinWrite = -1;
    int m_stdoutRead = -1;
    int m_port = 0;
    std::unique_ptr<Control> m_control;
};

} // namespace tandrel::dawsim
