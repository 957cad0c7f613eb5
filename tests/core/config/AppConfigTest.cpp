/*
 * Tests the app configuration record and one constant. Defaults equal what reading an empty object
 * gives. Writing emits eleven members in a fixed order, with null for absent optionals. Reading
 * takes every member, ignores unknown ones and round trips, and null members fall back to
 * defaults. Attribute maps compare by content, and any member of the wrong type, or a non-object,
 * fails with FormatError.
 */
#include "core/config/AppConfig.h"
#include "core/config/AppConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

TEST(AppConfigTest, DefaultsAreTheRecordReadFromAnEmptyObject)
{
    const AppConfig defaults = AppConfig::fromJson(Json::object());
    EXPECT_EQ(defaults, AppConfig{});
    EXPECT_EQ(defaults.environment, "production");
    EXPECT_EQ(defaults.logLevel, "info");
    EXPECT_FALSE(defaults.prettyLogs);
    EXPECT_FALSE(defaults.useFileLogging);
    // Optional members are absent by default; these checks confirm each is empty rather than
    // holding an empty string.
    EXPECT_FALSE(defaults.logFilePath);
    EXPECT_FALSE(defaults.otelExportUrl);
    EXPECT_FALSE(defaults.otelAuthString);
    EXPECT_FALSE(defaults.grafanaUrl);
    EXPECT_FALSE(defaults.grafanaAuthString);
    EXPECT_EQ(defaults.grafanaServiceName, "[PROD]tandrel-app");
    EXPECT_TRUE(defaults.grafanaResourceAttributes.empty());
}

TEST(AppConfigTest, WritesAllElevenMembersInOrderWithNullsForAbsentValues)
{
    // The exact text fixes member order and shows absent optionals written as null and an empty
    // attribute map written as {}.
    EXPECT_EQ(AppConfig{}.toJson().dump(),
              R"({"environment":"production","logLevel":"info","prettyLogs":false,"useFileLogging":false,)"
              R"("logFilePath":null,"otelExportUrl":null,"otelAuthString":null,"grafanaUrl":null,)"
              R"("grafanaAuthString":null,"grafanaServiceName":"[PROD]tandrel-app","grafanaResourceAttributes":{}})");
}

TEST(AppConfigTest, ReadsEveryMemberAndRoundTrips)
{
    // somethingElse is not a member and must be ignored rather than rejected; logLevel keeps the
    // case it was given.
    const Json json = Json::parse(R"({
        "environment": "staging", "logLevel": "DEBUG", "prettyLogs": true, "useFileLogging": true,
        "logFilePath": "/tmp/x.log", "otelExportUrl": "https://otel.example/v1/traces", "otelAuthString": "a:b",
        "grafanaUrl": "https://grafana.example", "grafanaAuthString": "c:d", "grafanaServiceName": "[DEV]app",
        "grafanaResourceAttributes": {"deployment.environment": "dev", "team": "core"},
        "somethingElse": [1, 2, 3]
    })");
    const AppConfig config = AppConfig::fromJson(json);
    EXPECT_EQ(config.environment, "staging");
    EXPECT_EQ(config.logLevel, "DEBUG");
    EXPECT_TRUE(config.prettyLogs);
    EXPECT_TRUE(config.useFileLogging);
    EXPECT_EQ(config.logFilePath, "/tmp/x.log");
    EXPECT_EQ(config.otelExportUrl, "https://otel.example/v1/traces");
    EXPECT_EQ(config.otelAuthString, "a:b");
    EXPECT_EQ(config.grafanaUrl, "https://grafana.example");
    EXPECT_EQ(config.grafanaAuthString, "c:d");
    EXPECT_EQ(config.grafanaServiceName, "[DEV]app");
    EXPECT_EQ(config.grafanaResourceAttributes,
              (std::map<std::string, std::string>{{"deployment.environment", "dev"}, {"team", "core"}}));
    // Reading the written form gives back an equal record.
    EXPECT_EQ(AppConfig::fromJson(config.toJson()), config);
}

TEST(AppConfigTest, NullMembersTakeTheirDefaults)
{
    Json json = Json::object();
    for (const char* key : {"environment", "logLevel", "prettyLogs", "useFileLogging", "logFilePath", "otelExportUrl",
                            "otelAuthString", "grafanaUrl", "grafanaAuthString", "grafanaServiceName",
                            "grafanaResourceAttributes"})
        json[key] = nullptr;
    EXPECT_EQ(AppConfig::fromJson(json), AppConfig{});
}

TEST(AppConfigTest, EqualityComparesAttributesByContent)
{
    AppConfig a;
    AppConfig b;
    // Different insertion order with the same content is still equal; changing one value breaks
    // equality.
    a.grafanaResourceAttributes = {{"x", "1"}, {"y", "2"}};
    b.grafanaResourceAttributes = {{"y", "2"}, {"x", "1"}};
    EXPECT_EQ(a, b);
    b.grafanaResourceAttributes["y"] = "3";
    EXPECT_NE(a, b);
}

TEST(AppConfigTest, AMemberOfAnotherTypeFailsTheWholeReading)
{
    // One bad value inside the attributes fails the whole reading, not just that entry.
    const char* cases[] = {
        R"({"logLevel": 3})",
        R"({"prettyLogs": "true"})",
        R"({"useFileLogging": 1})",
        R"({"environment": false})",
        R"({"logFilePath": 7})",
        R"({"grafanaServiceName": {}})",
        R"({"grafanaResourceAttributes": {"a": "ok", "b": 1}})",
        R"({"grafanaResourceAttributes": ["a"]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(AppConfig::fromJson(Json::parse(text)), FormatError);
    }
    // A top-level array is refused as well.
    EXPECT_THROW(AppConfig::fromJson(Json::array()), FormatError);
}

TEST(AppConstantsTest, TermsAddressIsHttpsWithTheTermsPath)
{
    // Only the scheme and the ending path are fixed, so the host can change without breaking this
    // test.
    const std::string url = AppConstants::termsAndConditionsUrl;
    EXPECT_TRUE(url.starts_with("https://")) << url;
    EXPECT_TRUE(url.ends_with("/terms-of-use")) << url;
}

} // namespace
} // namespace tandrel
