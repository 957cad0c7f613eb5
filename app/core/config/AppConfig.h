/*
 * Describes the configuration record and its JSON mapping. Each member is listed with its key and
 * marked Defaulted, so an absent or null key keeps the initial value shown below. fromJson and
 * toJson both use that field list, so a member with no entry there is neither read nor written.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <map>
#include <optional>
#include <string>

namespace tandrel {

// The configuration record, read once at start-up. Missing or null members take their defaults;
// a member of the wrong type fails the whole reading.
struct AppConfig {
    std::string environment = "production";
    std::string logLevel = "info";
    bool prettyLogs = false;
    bool useFileLogging = false;
    std::optional<std::string> logFilePath;
    std::optional<std::string> otelExportUrl;
    std::optional<std::string> otelAuthString;
    std::optional<std::string> grafanaUrl;
    std::optional<std::string> grafanaAuthString;
    std::string grafanaServiceName = "[PROD]tandrel-app";
    // Free-form string pairs; an absent key gives an empty map.
    std::map<std::string, std::string> grafanaResourceAttributes;

    bool operator==(const AppConfig&) const = default;

    static constexpr auto jsonFields()
    {
        // readAppConfig reads each field through fromJson, so changing a rule here also changes
        // how a single bad field is handled there.
        constexpr auto d = FieldRule::Defaulted;
        return std::tuple{
            field("environment", &AppConfig::environment, d),
            field("logLevel", &AppConfig::logLevel, d),
            field("prettyLogs", &AppConfig::prettyLogs, d),
            field("useFileLogging", &AppConfig::useFileLogging, d),
            field("logFilePath", &AppConfig::logFilePath, d),
            field("otelExportUrl", &AppConfig::otelExportUrl, d),
            field("otelAuthString", &AppConfig::otelAuthString, d),
            field("grafanaUrl", &AppConfig::grafanaUrl, d),
            field("grafanaAuthString", &AppConfig::grafanaAuthString, d),
            field("grafanaServiceName", &AppConfig::grafanaServiceName, d),
            field("grafanaResourceAttributes", &AppConfig::grafanaResourceAttributes, d),
        };
    }

    static AppConfig fromJson(const Json& json) { return recordFromJson<AppConfig>(json, "AppConfig"); }
    Json toJson() const { return recordToJson(*this); }
};

} // namespace tandrel
