#pragma once

#include <QProcess>

#include <chrono>
#include <optional>
#include <string>

namespace tandrel::runner {

// The DAW simulator as a child of the program, so the DAW shows connected on a machine without
// Pro Tools. It listens on a free loopback port; the address goes into this process's environment
// (TANDREL_PTSL_ADDRESS for the PTSL client, TANDREL_DAWSIM_CONTROL for the osascript stand-in,
// whose folder, bin/fakebin, leads PATH). The simulator watches its standard input, so it also ends when this
// process dies without stopping it.
class DawSimulatorSidecar {
public:
    DawSimulatorSidecar() = default;
    ~DawSimulatorSidecar();

    DawSimulatorSidecar(const DawSimulatorSidecar&) = delete;
    DawSimulatorSidecar& operator=(const DawSimulatorSidecar&) = delete;

    // Starts `program` and waits at most `limit` for it to name its port. False (with the reason
    // in `problem`) when it did not come up; nothing is left running then.
    bool start(const std::string& program, std::chrono::milliseconds limit, std::string* problem = nullptr);
    // Ends the simulator: its input closes, then it is asked, then made to stop.
    void stop();

    bool running() const;
    std::optional<int> port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string address() const;

private:
    QProcess m_process;
    std::optional<int> m_port;
};

} // namespace tandrel::runner
