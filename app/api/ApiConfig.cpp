#include "ApiConfig.h"

#include <array>
#include <utility>

namespace tandrel {

std::string ApiConfig::stagingUrl()
{
    return TANDREL_API_STAGING_URL;
}

std::string ApiConfig::productionUrl()
{
    return TANDREL_API_PRODUCTION_URL;
}

std::string ApiConfig::getBaseUrl(const std::string& environment)
{
    const std::array<std::pair<const char*, const char*>, 3> table{{
        {"localhost", localhostUrl},
        {"staging", TANDREL_API_STAGING_URL},
        {"production", TANDREL_API_PRODUCTION_URL},
    }};
    for (const auto& [name, url] : table)
        if (environment == name)
            return url;
    return TANDREL_API_PRODUCTION_URL;
}

HttpClientOptions ApiConfig::yoxApiClientOptions(const std::string& environment)
{
    HttpClientOptions options;
    options.baseUrl = getBaseUrl(environment);
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(30);
    options.deadline = 2 * options.receiveTimeout;
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    return options;
}

} // namespace tandrel
