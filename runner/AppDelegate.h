#pragma once

#include "DawSimulatorSidecar.h"
#include "GeneratedPluginRegistrant.h"
#include "MainEngineWindow.h"
#include "PermissionChannel.h"
#include "RunnerOptions.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace tandrel::runner {

// The program's side of the application: opens the permission channel, starts the DAW simulator
// beside the application and stops it at the end, finds the main window when it first shows, and
// ends the program when the last window closes.
class AppDelegate : public QObject {
public:
    // The application's entry: makes the Qt application object, runs it, returns the exit code.
    using Entry = int (*)(int argc, char** argv);

    AppDelegate(RunnerOptions options, std::shared_ptr<AudioDeviceEnumerator> devices);
    ~AppDelegate() override;

    const std::string channelName = "app_permission_channel";

    // Runs `entry`; the launch steps below run as soon as the entry has made its application
    // object, before it loads anything.
    int run(int argc, char** argv, Entry entry);

    // Launch: the permission channel opens, the simulator starts (when asked for), and the main
    // window is looked for.
    void applicationDidFinishLaunching();
    // The simulator stops.
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    bool applicationSupportsSecureRestorableState() const { return true; }

    const PluginRegistry& plugins() const { return m_plugins; }
    const std::optional<MainEngineWindow>& mainWindow() const { return m_mainWindow; }
    const DawSimulatorSidecar& dawSimulator() const { return m_simulator; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RunnerOptions m_options;
    std::shared_ptr<PermissionChannel> m_permissions;
    PluginRegistry m_plugins;
    std::optional<MainEngineWindow> m_mainWindow;
    DawSimulatorSidecar m_simulator;
    bool m_launched = false;
};

} // namespace tandrel::runner
