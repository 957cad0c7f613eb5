#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel {

// The one application setting: the folder where new Pro Tools sessions are created.
class ApplicationSettingsRepository {
public:
    virtual ~ApplicationSettingsRepository() = default;

    // The stored folder, else "<real home>/Documents/Pro Tools/Sessions/".
    virtual QCoro::Task<std::string> getSessionLocationPath() = 0;
    virtual QCoro::Task<void> setSessionLocationPath(std::string path) = 0;
};

} // namespace tandrel
