#include "api/ApiConfig.h"

#include "core/errors/AppError.h"
#include "support/ScopedEnvironment.h"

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

// The deployments' build settings give way to their environment variables, which must still name an
// origin that keeps the token safe: https, or http on this machine only.
TEST(ApiConfigTest, EnvironmentVariablesReplaceTheDeploymentOriginsWhenTheyAreOrigins)
{
    const struct {
        const char* value;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:4123", "http://127.0.0.1:4123"},
        {"https://backend.example.com/", "https://backend.example.com"},
        {"http://backend.example.com", nullptr},
        {"https://backend.example.com/v1", nullptr},
        {"https://user:secret@backend.example.com", nullptr},
        {"ftp://127.0.0.1", nullptr},
        {"not a url", nullptr},
    };
    for (const auto& c : cases) {
        test::ScopedEnvironment staging(ApiConfig::stagingVariable, std::string(c.value));
        test::ScopedEnvironment production(ApiConfig::productionVariable, std::string(c.value));
        if (c.expected) {
            EXPECT_EQ(ApiConfig::getBaseUrl("staging"), c.expected) << c.value;
            EXPECT_EQ(ApiConfig::getBaseUrl("production"), c.expected) << c.value;
        } else {
            EXPECT_THROW(ApiConfig::getBaseUrl("staging"), ArgumentError) << c.value;
            EXPECT_THROW(ApiConfig::getBaseUrl("production"), ArgumentError) << c.value;
        }
        EXPECT_EQ(ApiConfig::getBaseUrl("localhost"), "http://127.0.0.1:8000");
    }
    test::ScopedEnvironment empty(ApiConfig::stagingVariable, std::string());
    EXPECT_EQ(ApiConfig::getBaseUrl("staging").rfind("https://", 0), 0u) << "an empty variable leaves the build setting";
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
