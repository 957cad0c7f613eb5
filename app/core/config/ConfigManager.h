#pragma once

#include "core/config/AppConfig.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace tandrel {

class RemoteAppConfigRepository;

// What tests put in place of the built-in remote step.
struct ConfigManagerTestSettings {
    std::optional<std::string> remoteUrl;                    // instead of the built-in document URL; "" is none
    bool remoteSwitchOff = false;                            // read only the local file
    std::shared_ptr<RemoteAppConfigRepository> repository;   // instead of the default repository
};

// Loads the configuration once at start-up and holds it for the process. Messages go to standard
// output with a plain print: logging is configured from the record being loaded. An entry is read
// field by field (readAppConfig): a wrong-typed field keeps its default, the others are kept.
class ConfigManager {
public:
    // Never fails: every path ends with a record in place. The remote step runs only when there is
    // a remote document URL; without one the local file is read.
    static QCoro::Task<void> init(std::string appVersion);
    // Raises StateError before init() has run.
    static QCoro::Task<AppConfig> getAppConfig();
    // The local configuration file: the application-support folder + "/yox-config.json".
    static QCoro::Task<std::string> getAppConfigFile();
    // The configured log file, or the default one in the platform's log folder.
    static QCoro::Task<std::string> getLogFilePath();

    // The built-in remote document URL (a build setting); empty when the build has none.
    static std::string builtInRemoteUrl();

    static void setTestSettings(ConfigManagerTestSettings settings);
    // Back to the state before init(), test settings included.
    static void reset();
    static void setAppConfigForTesting(std::optional<AppConfig> config);

private:
    static QCoro::Task<void> _loadConfig();
    static QCoro::Task<AppConfig> loadLocalConfig();
    static std::shared_ptr<RemoteAppConfigRepository> remoteAppConfigRepository();
};

} // namespace tandrel
