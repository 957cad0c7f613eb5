/*
 * Holds the process's single configuration in static state. init records the app version and
 * decides whether to fetch the remote document. _loadConfig then stores the remote record or, when
 * that gives nothing, the local file's record. The local path falls back to defaults when the file
 * is missing, unreadable or not an object, and reports unreadable files for the log. getAppConfig
 * and getLogFilePath read the stored record under the mutex, and getAppConfig raises until loading
 * is done. Test settings override the remote address, the switch and the repository; reset returns
 * all of it, pending problems included, to its start.
 */
#include "ConfigManager.h"

#include "core/config/AppConfigReading.h"
#include "core/config/PlainPrint.h"
#include "core/config/RemoteAppConfigRepository.h"
#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"

#include <QFile>

#include <filesystem>
#include <mutex>

#ifndef TANDREL_REMOTE_CONFIG_URL
// An empty address makes init leave remote loading off.
#define TANDREL_REMOTE_CONFIG_URL ""
#endif

namespace tandrel {

namespace {

// Written during start-up before any reader runs; the lock only guards tests and late readers
// on other threads.
struct ConfigState {
    std::mutex mutex;
    std::string appVersion;
    bool remoteEnabled = false;
    std::string remoteUrl;
    std::optional<AppConfig> appConfig;
    std::shared_ptr<RemoteAppConfigRepository> repository;
    ConfigManagerTestSettings testSettings;
};

ConfigState& state()
{
    static ConfigState instance;
    return instance;
}

std::string readWholeFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // Open and read failures both raise AppError naming the path, which loadLocalConfig turns into
    // defaults.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Cannot read " + path + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError("Cannot read " + path + ": " + file.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string ConfigManager::builtInRemoteUrl()
{
    return TANDREL_REMOTE_CONFIG_URL;
}

QCoro::Task<void> ConfigManager::init(std::string appVersion)
{
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.appVersion = std::move(appVersion);
        s.remoteUrl = s.testSettings.remoteUrl.value_or(builtInRemoteUrl());
        // A build without a remote address has nothing to fetch: the switch stays off and the
        // local file is read, instead of a fetch that can only fall back to the defaults.
        s.remoteEnabled = !s.testSettings.remoteSwitchOff && !s.remoteUrl.empty();
    }
    co_await _loadConfig();
}

QCoro::Task<void> ConfigManager::_loadConfig()
{
    // Copied out under the lock so the lock is not held while the fetch is suspended.
    bool remoteEnabled = false;
    std::string url;
    std::string version;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        remoteEnabled = s.remoteEnabled;
        url = s.remoteUrl;
        version = s.appVersion;
    }

    if (remoteEnabled) {
        plainPrint("🔧 Loading remote config file...");
        std::optional<AppConfig> remote;
        try {
            // Held here so the repository outlives the fetch whatever happens to the static.
            const auto repository = remoteAppConfigRepository();
            remote = co_await repository->getAppConfig(url, version);
        } catch (const std::exception& error) {
            // A raised error leaves remote empty, so control falls through to the local file.
            plainPrint("⚠️ Error loading remote config: " + errorText(error) + ". Using local one.");
        }
        if (remote) {
            auto& s = state();
            std::lock_guard lock(s.mutex);
            s.appConfig = std::move(*remote);
            co_return;
        }
    }

    // Reached when the remote switch is off or remote loading gave no record.
    AppConfig config = co_await loadLocalConfig();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.appConfig = std::move(config);
}

QCoro::Task<AppConfig> ConfigManager::loadLocalConfig()
{
    plainPrint("🔧 Loading config file...");
    // Used in the messages if looking up the real path fails.
    std::string path = "yox-config.json";
    try {
        path = co_await getAppConfigFile();
        plainPrint("Config file path: " + path);
        // A missing file is an expected case: defaults are used and no problem is reported.
        if (!std::filesystem::exists(std::filesystem::path(path))) {
            plainPrint("⚠️ Config file not found, using defaults.");
            co_return AppConfig{};
        }
        const Json document = json::parse(readWholeFile(path));
        if (!document.is_object()) {
            plainPrint("⚠️ Invalid config format, using defaults.");
            // Valid JSON that is not an object is reported as unreadable rather than passed on,
            // since readAppConfig would raise on it.
            reportUnreadableAppConfig(path, "it is not a JSON object");
            co_return AppConfig{};
        }
        // Fields of the wrong type are reported and defaulted inside readAppConfig.
        co_return readAppConfig(document, path);
    } catch (const std::exception& error) {
        plainPrint("⚠️ Error loading config: " + errorText(error) + ". Using defaults.");
        // JSON syntax errors and read failures end up here and are reported against the path.
        reportUnreadableAppConfig(path, errorText(error));
        co_return AppConfig{};
    }
}

QCoro::Task<AppConfig> ConfigManager::getAppConfig()
{
    auto& s = state();
    std::unique_lock lock(s.mutex);
    if (!s.appConfig)
        throw StateError("The configuration is not loaded yet");
    // The caller gets its own copy, not a reference into the shared state.
    AppConfig config = *s.appConfig;
    lock.unlock();
    co_return config;
}

QCoro::Task<std::string> ConfigManager::getAppConfigFile()
{
    co_return AppPaths::applicationSupport() + "/yox-config.json";
}

QCoro::Task<std::string> ConfigManager::getLogFilePath()
{
    std::optional<std::string> configured;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.appConfig)
            configured = s.appConfig->logFilePath;
    }
    // An empty configured path counts as unset and falls back to tandrel.log in the log folder.
    if (configured && !configured->empty())
        co_return *configured;
    co_return AppPaths::logs() + "/tandrel.log";
}

std::shared_ptr<RemoteAppConfigRepository> ConfigManager::remoteAppConfigRepository()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // A test repository takes precedence and is never cached; the real one is made on first use
    // and then shared.
    if (s.testSettings.repository)
        return s.testSettings.repository;
    if (!s.repository)
        s.repository = std::make_shared<RemoteAppConfigRepository>();
    return s.repository;
}

void ConfigManager::setTestSettings(ConfigManagerTestSettings settings)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.testSettings = std::move(settings);
}

void ConfigManager::reset()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.appVersion.clear();
    s.remoteEnabled = false;
    s.remoteUrl.clear();
    s.appConfig.reset();
    s.repository.reset();
    s.testSettings = {};
    // Also discards the configuration problems collected so far.
    takeAppConfigProblems();
}

void ConfigManager::setAppConfigForTesting(std::optional<AppConfig> config)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.appConfig = std::move(config);
}

} // namespace tandrel
