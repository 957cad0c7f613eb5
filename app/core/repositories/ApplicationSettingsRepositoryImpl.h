#pragma once

#include "core/repositories/ApplicationSettingsRepository.h"
#include "core/repositories/DawAppSettingsProvider.h"

#include <memory>
#include <optional>

namespace tandrel {

class PreferencesStore;

// The session folder kept in the preferences. One object serves both the screens and the DAW
// back end, so a folder chosen in the settings is where the next session is created.
class ApplicationSettingsRepositoryImpl : public ApplicationSettingsRepository, public DawAppSettingsProvider {
public:
    static constexpr const char* sessionLocationPathKey = "sessionLocationPath";

    explicit ApplicationSettingsRepositoryImpl(std::shared_ptr<PreferencesStore> preferences);

    // The stored folder, else "<real home>/Documents/Pro Tools/Sessions/" (the real home taken
    // once, at the first call that needs it).
    QCoro::Task<std::string> getSessionLocationPath() override;
    QCoro::Task<void> setSessionLocationPath(std::string path) override;

private:
    std::string defaultSessionLocationPath();

    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<std::string> m_defaultPath;
};

} // namespace tandrel
