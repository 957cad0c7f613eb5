#pragma once

#include "core/config/AppConfig.h"

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel {

class ConfigManager {
public:
    static QCoro::Task<void> init(std::string appVersion);
    static QCoro::Task<AppConfig> getAppConfig();
    static QCoro::Task<std::string> getLogFilePath();
};

} // namespace tandrel
