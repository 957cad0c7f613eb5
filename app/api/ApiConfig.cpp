/*
 * Resolves the backend's base URL from an environment name and builds the shared client's options
 * around it. The staging and production URLs come from serviceOriginSetting, which pairs each
 * environment variable's name with its build setting and a label.
 */
#include "ApiConfig.h"

#include "core/config/ServiceOrigin.h"

namespace tandrel {

std::string ApiConfig::stagingUrl()
{
    return serviceOriginSetting(stagingVariable, TANDREL_API_STAGING_URL, "Staging backend URL");
}

std::string ApiConfig::productionUrl()
{
    return serviceOriginSetting(productionVariable, TANDREL_API_PRODUCTION_URL, "Production backend URL");
}

std::string ApiConfig::getBaseUrl(const std::string& environment)
{
    if (environment == "localhost")
        return localhostUrl;
    if (environment == "staging")
        return stagingUrl();
    return productionUrl();
}

HttpClientOptions ApiConfig::yoxApiClientOptions(const std::string& environment)
{
    HttpClientOptions options;
    options.baseUrl = getBaseUrl(environment);
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(30);
    // The whole exchange may take twice the receive time-out, 60 s here.
    options.deadline = 2 * options.receiveTimeout;
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    return options;
}

} // namespace tandrel
