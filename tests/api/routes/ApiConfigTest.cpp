#include "api/ApiConfig.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(ApiConfigTest, MapsEnvironmentsToOrigins)
{
    const struct {
        const char* environment;
        std::string expected;
    } cases[] = {
        {"localhost", "http://127.0.0.1:8000"},
        {"staging", ApiConfig::stagingUrl()},
        {"production", ApiConfig::productionUrl()},
        {"Production", ApiConfig::productionUrl()},
        {"dev", ApiConfig::productionUrl()},
        {"", ApiConfig::productionUrl()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApiConfig::getBaseUrl(c.environment), c.expected) << c.environment;
    EXPECT_NE(ApiConfig::stagingUrl(), ApiConfig::productionUrl());
    EXPECT_EQ(ApiConfig::productionUrl().rfind("https://", 0), 0u);
}

TEST(ApiConfigTest, YoxApiClientHasThirtySecondTimeoutsAndJson)
{
    const auto options = ApiConfig::yoxApiClientOptions("staging");
    EXPECT_EQ(options.baseUrl, ApiConfig::stagingUrl());
    EXPECT_EQ(options.connectTimeout, std::chrono::seconds(30));
    EXPECT_EQ(options.receiveTimeout, std::chrono::seconds(30));
    EXPECT_EQ(options.deadline, std::chrono::seconds(60));
    EXPECT_EQ(options.defaultHeaders, (HttpHeaders{{"Content-Type", "application/json"}}));
}

} // namespace
} // namespace tandrel
