#pragma once

#include <QProcess>

#include <chrono>
#include <functional>
#include <memory>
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
    // Whether the simulator came up, and why not when it did not.
    using Outcome = std::function<void(bool up, const std::string& problem)>;

    DawSimulatorSidecar();
    ~DawSimulatorSidecar();

    DawSimulatorSidecar(const DawSimulatorSidecar&) = delete;
    DawSimulatorSidecar& operator=(const DawSimulatorSidecar&) = delete;

    // Starts `program` without waiting for it: the port is chosen here and the address exported
    // at once, so whatever reads it later finds it (the DAW connection retries until the
    // simulator answers). `outcome` hears once, on this thread's event loop, whether it came up
    // within `limit`; when it did not, the environment is as it was before. False (with the
    // reason) when the program could not even be started.
    bool launch(const std::string& program, std::chrono::milliseconds limit, Outcome outcome,
                std::string* problem = nullptr);
    // Ends the simulator: its input closes, then it is asked, then made to stop.
    void stop();

    bool running() const;
    std::optional<int> port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string address() const;

private:
    bool startOnPort(int port, std::chrono::milliseconds limit, std::string* problem);
    // TANDREL_PTSL_ADDRESS and TANDREL_DAWSIM_CONTROL name the simulator; with `standIns`, the
    // stand-ins' folder beside `program` leads PATH.
    void exportAddress(const QString& program, bool standIns);
    void onOutput();
    void onEnded();
    // Ends a launch once: up, or given up (the simulator stopped, the environment restored).
    void settle(bool up, const std::string& problem);
    // The launch hears nothing more: no deadline, no signals of the process.
    void closeLaunch();

    QProcess m_process;
    std::optional<int> m_port;
    // While a launch waits for the simulator's first line.
    struct Launch;
    std::unique_ptr<Launch> m_launch;
};

} // namespace tandrel::runner
