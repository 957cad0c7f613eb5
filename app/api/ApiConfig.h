#pragma once

#include "api/http/HttpClient.h"

#include <string>

namespace tandrel {

// The backend's base URL by configured environment.
class ApiConfig {
public:
    static constexpr const char* localhostUrl = "http://127.0.0.1:8000";

    // "localhost", "staging" or "production" (exact case); any other name is production.
    static std::string getBaseUrl(const std::string& environment);

    // The settings of the shared client "yox_api": the environment's base URL, 30 s time-outs,
    // JSON content type.
    static HttpClientOptions yoxApiClientOptions(const std::string& environment);

    // The deployments' origins: the build settings, each replaced by its environment variable
    // when that is set (development and tests). Raise ArgumentError for a text that is no origin.
    static constexpr const char* stagingVariable = "TANDREL_API_STAGING_URL";
    static constexpr const char* productionVariable = "TANDREL_API_PRODUCTION_URL";
    static std::string stagingUrl();
    static std::string productionUrl();
};

} // namespace tandrel
