#include "LogService.h"

#include <cstdio>

namespace tandrel {

// Placeholder until the log service lands: errors to stderr.
QCoro::Task<void> LogService::init(AppConfig) { co_return; }
void LogService::debug(const std::string&) {}
void LogService::info(const std::string&) {}
void LogService::warning(const std::string&, const std::optional<std::string>&) {}
void LogService::error(const std::string& m, const std::optional<std::string>& e, const std::optional<std::string>& s) { LogService::e(m, e, s); }
void LogService::e(const std::string& m, const std::optional<std::string>& e, const std::optional<std::string>&)
{
    std::fprintf(stderr, "%s%s%s\n", m.c_str(), e ? "\nError: " : "", e ? e->c_str() : "");
}
LogLevel LogService::mapLogLevel(const std::string&) { return LogLevel::info; }
LogLevel LogService::level() { return LogLevel::info; }
bool LogService::enabled(LogLevel) { return false; }
void LogService::reset() {}

} // namespace tandrel
