/*
 * Resolves each application folder by taking a test override first, then an environment variable,
 * then a platform default. The overrides are replaced and read under one mutex, and each read
 * copies out a single member.
 */
#include "AppPaths.h"

#include "core/paths/RealHome.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <mutex>

namespace tandrel {

namespace {

std::mutex overridesMutex;
AppPathOverrides overrides;

// The pointer to member picks the field, and the copy is taken while the lock is held.
std::optional<std::string> overrideOf(std::optional<std::string> AppPathOverrides::*member)
{
    std::lock_guard lock(overridesMutex);
    return overrides.*member;
}

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give the fallback. For example, XDG_DATA_HOME=""
    // gives home() + "/.local/share".
    return value && *value ? std::string(value) : fallback;
}

} // namespace

std::string AppPaths::home()
{
    if (auto o = overrideOf(&AppPathOverrides::home))
        return *o;
#ifdef Q_OS_MACOS
    return envOr("HOME", "/Users/Shared");
#else
    // Not QDir::homePath(): without HOME it answers "/".
    const std::string system = systemHomeDirectory();
    // Order is HOME first, then the account's home from the user database, and QDir only when that
    // is empty too.
    return envOr("HOME", system.empty() ? QDir::homePath().toStdString() : system);
#endif
}

std::string AppPaths::documents()
{
    if (auto o = overrideOf(&AppPathOverrides::documents))
        return *o;
    const auto location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The fallback goes through home(), so a home override also moves it.
    return location.isEmpty() ? home() + "/Documents" : location.toStdString();
}

std::string AppPaths::applicationSupport()
{
    if (auto o = overrideOf(&AppPathOverrides::applicationSupport))
        return *o;
#ifdef Q_OS_MACOS
    return home() + "/Library/Application Support/com.tandrel.app";
#else
    // With HOME=/home/a and no XDG_DATA_HOME, this gives /home/a/.local/share/Tandrel.
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/Tandrel";
#endif
}

std::string AppPaths::temporary()
{
    if (auto o = overrideOf(&AppPathOverrides::temporary))
        return *o;
    return QDir::tempPath().toStdString();
}

std::string AppPaths::logs()
{
    if (auto o = overrideOf(&AppPathOverrides::logs))
        return *o;
#ifdef Q_OS_MACOS
    return home() + "/Library/Logs/Tandrel";
#else
    return envOr("XDG_STATE_HOME", home() + "/.local/state") + "/Tandrel";
#endif
}

void AppPaths::setOverrides(AppPathOverrides value)
{
    std::lock_guard lock(overridesMutex);
    overrides = std::move(value);
}

void AppPaths::clearOverrides()
{
    // A default-constructed value leaves every member empty, so each getter falls back to its
    // usual source.
    setOverrides({});
}

} // namespace tandrel
