/*
 * Reads and writes the session folder under one preference key. When the key is absent or is not a
 * string, a default folder is used instead.
 */
#include "core/repositories/ApplicationSettingsRepositoryImpl.h"

#include "core/paths/RealHome.h"
#include "core/preferences/PreferencesStore.h"

namespace tandrel {

ApplicationSettingsRepositoryImpl::ApplicationSettingsRepositoryImpl(std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
{
}

std::string ApplicationSettingsRepositoryImpl::defaultSessionLocationPath()
{
    // The default is computed at the first call only and then cached, so later changes to the home
    // folder do not alter it.
    if (!m_defaultPath)
        m_defaultPath = defaultSessionsFolder();
    return *m_defaultPath;
}

QCoro::Task<std::string> ApplicationSettingsRepositoryImpl::getSessionLocationPath()
{
    const std::optional<std::string> stored = m_preferences->getString(sessionLocationPathKey);
    std::string path = stored ? *stored : defaultSessionLocationPath();
    co_return path;
}

QCoro::Task<void> ApplicationSettingsRepositoryImpl::setSessionLocationPath(std::string path)
{
    m_preferences->setString(sessionLocationPathKey, std::move(path));
    co_return;
}

} // namespace tandrel
