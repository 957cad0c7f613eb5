/*
 * Prepares the machine that container tests build on. The constructor creates folders in a
 * temporary directory and points AppPaths at them, writes a small configuration, and sets the
 * environment and PATH the simulator needs. It also starts one DAW simulator process shared by
 * every bed in the process. The destructor removes the asset bundle, configuration and path
 * overrides. settings() gives container settings whose services stay on loopback, and ContainerLog
 * records a container's events so tests can count what it made.
 */
#include "ContainerTestBed.h"

#include "core/account/RefreshTokenStore.h"
#include "core/assets/AssetBundleImpl.h"
#include "core/audio/AudioDevice.h"
#include "core/config/ConfigManager.h"
#include "core/paths/AppPaths.h"
#include "daw/connection/DAWConnectionTimings.h"
#include "dawsim/DawSimProcess.h"
#include "protools/runner/ProToolsCommandRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace tandrel::test {

namespace {
// Reports no devices, so building the container never needs sound hardware.
class NoAudioDevices : public AudioDeviceEnumerator {
public:
    std::vector<MediaDeviceInfo> enumerateDevices() override { return {}; }
};
} // namespace

ContainerTestBed::ContainerTestBed()
{
    const std::string root = m_dir.path().toStdString();
    // The folders exist before AppPaths is pointed at them.
    for (const char* folder : {"/home/Documents", "/support", "/tmp", "/logs"})
        QDir().mkpath(QString::fromStdString(root + folder));
    AppPaths::setOverrides(AppPathOverrides{root + "/home", root + "/home/Documents", root + "/support", root + "/tmp",
                                            root + "/logs"});
    // The configuration manager is reset and switched to test settings with remote switch-off
    // before the first record is written; writeConfig repeats the same steps for every later
    // record.
    ConfigManager::reset();
    ConfigManagerTestSettings configSettings;
    configSettings.remoteSwitchOff = true;
    ConfigManager::setTestSettings(configSettings);
    writeConfig(R"({"environment": "localhost", "logLevel": "error"})");

    const std::string bin = binDir();
    ::setenv("TANDREL_PTSL_LIBRARY", (bin + "/ptsl.framework/ptsl").c_str(), 1);
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "1500", 1);
    // AppleScript goes to the simulator through the osascript stand-in.
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin + "/fakebin:" + (path != nullptr ? path : "")).c_str(), 1);
    ProToolsCommandRunner::setAssetBundle(std::make_shared<AssetBundleImpl>(bin + "/assets"));
    // Realtime conversations would go to the fake peer; nothing connects while the container builds.
    ::setenv("TANDREL_REALTIME_BASE_URL", "http://127.0.0.1:9", 1);
    // One simulator for the whole program: the PTSL bridge keeps the address it first connected to.
    static std::unique_ptr<dawsim::DawSimProcess> sim;
    if (!sim) {
        sim = std::make_unique<dawsim::DawSimProcess>();
        sim->exportAddress();
    }
    // The bed borrows the static process, which stays alive after the bed is destroyed.
    m_sim = sim.get();
}

ContainerTestBed::~ContainerTestBed()
{
    // Undoes the asset bundle, configuration and path overrides. The environment variables set in
    // the constructor remain for the rest of the process.
    ProToolsCommandRunner::setAssetBundle(nullptr);
    ConfigManager::reset();
    AppPaths::clearOverrides();
}

void ContainerTestBed::writeConfig(const std::string& json)
{
    // The record goes to support/yox-config.json under the temporary directory, and Truncate
    // removes any longer earlier text.
    QFile file(QString::fromStdString(m_dir.path().toStdString() + "/support/yox-config.json"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(json.c_str());
    // Resetting after the write makes the next build read the new record.
    ConfigManager::reset();
    ConfigManagerTestSettings configSettings;
    configSettings.remoteSwitchOff = true;
    ConfigManager::setTestSettings(configSettings);
}

di::ContainerSettings ContainerTestBed::settings() const
{
    di::ContainerSettings settings;
    settings.awaitBound = std::chrono::seconds(30);
    di::FirebaseOptions firebase;
    firebase.apiKey = "test-api-key";
    // Nobody signs in while the container builds; the address only has to be local.
    firebase.identityToolkitUrl = "http://127.0.0.1:9/identitytoolkit.googleapis.com";
    firebase.secureTokenUrl = "http://127.0.0.1:9/securetoken.googleapis.com";
    settings.productionFirebase = firebase;
    settings.otherFirebase = firebase;
    // Each call gets a fresh in-memory token store, so no sign-in carries from one container to
    // the next.
    settings.refreshTokens = std::make_shared<MemoryRefreshTokenStore>();
    settings.audioDevices = std::make_shared<NoAudioDevices>();
    settings.assets = std::make_shared<AssetBundleImpl>(binDir() + "/assets");
    // Checks every 200 ms, retries after 50 ms and allows 20 readiness checks, in the order
    // checkInterval, retryDelay, readinessCheckLimit.
    settings.dawTimings = std::make_shared<DAWConnectionTimings>(
        DAWConnectionTimings{std::chrono::milliseconds(200), std::chrono::milliseconds(50), 20});
    settings.appVersion = "1.0.0";
    return settings;
}

void ContainerLog::attach(di::ServiceContainer& container)
{
    // The observer captures this, so the log must outlive every event the container reports.
    container.setObserver([this](const di::ContainerEvent& event) { events.push_back(event); });
}

int ContainerLog::madeCount(const std::string& key) const
{
    // Counts only made events whose key text matches exactly. For example, a named factory key
    // such as AgentConnector "websocket" counts once for each object made.
    int count = 0;
    for (const auto& event : events)
        if (event.type == di::ContainerEvent::Type::made && event.key == key)
            ++count;
    return count;
}

} // namespace tandrel::test
