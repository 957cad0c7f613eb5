#include "ConfigManager.h"

namespace tandrel {

// Placeholder until configuration loading lands.
namespace {
AppConfig current;
}

QCoro::Task<void> ConfigManager::init(std::string)
{
    co_return;
}

QCoro::Task<AppConfig> ConfigManager::getAppConfig()
{
    co_return current;
}

QCoro::Task<std::string> ConfigManager::getLogFilePath()
{
    co_return std::string();
}

} // namespace tandrel
