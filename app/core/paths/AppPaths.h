#pragma once

#include <optional>
#include <string>

namespace tandrel {

// The folders the application reads and writes. On macOS the platform's own places
// (~/Documents, ~/Library/Application Support/…, ~/Library/Logs/Tandrel); on Linux their
// XDG counterparts. Tests point them at temporary folders with setOverrides().
struct AppPathOverrides {
    std::optional<std::string> home;
    std::optional<std::string> documents;
    std::optional<std::string> applicationSupport;
    std::optional<std::string> temporary;
    std::optional<std::string> logs;
};

class AppPaths {
public:
    // The user's home: HOME, or the platform's fallback when HOME is not set.
    static std::string home();
    static std::string documents();
    static std::string applicationSupport();
    static std::string temporary();
    // The folder of the default log file.
    static std::string logs();

    static void setOverrides(AppPathOverrides overrides);
    static void clearOverrides();
};

} // namespace tandrel
