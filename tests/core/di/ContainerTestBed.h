#pragma once

#include "core/di/ContainerSettings.h"
#include "core/di/ServiceContainer.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace tandrel::dawsim {
class DawSimProcess;
}

namespace tandrel::test {

// The machine the container is built on in tests: folders under a temporary directory, a local
// configuration file, the DAW simulator on loopback, no keyring and no sound devices.
class ContainerTestBed {
public:
    ContainerTestBed();
    ~ContainerTestBed();

    // Settings that keep everything on this machine; the awaited bound is short.
    di::ContainerSettings settings() const;
    dawsim::DawSimProcess& sim() { return *m_sim; }
    // The configuration record of the next build (the ConfigManager reads it again).
    void writeConfig(const std::string& json);

private:
    QTemporaryDir m_dir;
    dawsim::DawSimProcess* m_sim = nullptr;
};

// Every event of a container, in order.
struct ContainerLog {
    std::vector<di::ContainerEvent> events;

    void attach(di::ServiceContainer& container);
    int madeCount(const std::string& key) const;
};

} // namespace tandrel::test
