/*
 * Checks RemoteAppConfigRepository::getAppConfig against a local RemoteConfigPeer: which entry of
 * the served document it picks for version 1.2.3, and what it prints. fetch builds a repository
 * with the given timeout, captures standard output, and returns the config beside that text. Each
 * document case records whether the absent-version message and the error heading should appear. In
 * every case shown, HTTP, parse and timeout errors end in a default AppConfig instead of an
 * exception.
 */
#include "RemoteConfigPeer.h"

#include "core/config/RemoteAppConfigRepository.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

constexpr const char* version = "1.2.3";

AppConfig staging()
{
    AppConfig config;
    config.environment = "staging";
    config.logLevel = "debug";
    return config;
}

AppConfig localhostConfig()
{
    AppConfig config;
    config.environment = "localhost";
    config.grafanaResourceAttributes = {{"team", "core"}};
    return config;
}

AppConfig withEnvironment(const char* environment)
{
    AppConfig config;
    config.environment = environment;
    return config;
}

struct FetchResult {
    AppConfig config;
    std::string output;
};

FetchResult fetch(const std::string& url, std::chrono::milliseconds timeout = 5s)
{
    RemoteAppConfigRepository repository(timeout);
    testing::internal::CaptureStdout();
    // The version passed is always "1.2.3", so the entry under that key is the one looked up
    // first.
    AppConfig config = test::run(repository.getAppConfig(url, version));
    return {config, testing::internal::GetCapturedStdout()};
}

// Printed when the version's entry is missing or null and the lookup falls back to "default".
const std::string absentMessage = "⚠️ remote config for version 1.2.3 is absent. using default one\n";

struct DocumentCase {
    const char* name;
    int status;
    std::string body;
    AppConfig expected;
    bool absentPrinted;
    bool errorPrinted;
};

TEST(RemoteAppConfigRepositoryTest, PicksTheEntryOrFallsBackToDefaults)
{
    const std::string stagingJson = staging().toJson().dump();
    const std::string localhostJson = localhostConfig().toJson().dump();
    // A version key that is present is used even when it is an empty object, which gives defaults
    // with no message. A missing or null entry falls back to "default" with the absent message. A
    // null or missing default, a status other than 200, non-JSON, an array or a non-object entry
    // all give defaults plus the error heading.
    const std::vector<DocumentCase> cases = {
        {"versionEntry", 200, R"({"1.2.3":)" + stagingJson + R"(,"default":)" + localhostJson + "}", staging(),
         false, false},
        {"onlyDefault", 200, R"({"1.0.0":)" + stagingJson + R"(,"default":)" + localhostJson + "}",
         localhostConfig(), true, false},
        {"nullVersionEntry", 200, R"({"1.2.3":null,"default":)" + localhostJson + "}", localhostConfig(), true,
         false},
        {"emptyVersionEntry", 200, R"({"1.2.3":{},"default":)" + localhostJson + "}", AppConfig{}, false, false},
        {"neither", 200, R"({"1.0.0":)" + stagingJson + "}", AppConfig{}, true, true},
        {"defaultNull", 200, R"({"default":null})", AppConfig{}, true, true},
        {"serverError", 500, R"({"1.2.3":)" + stagingJson + "}", AppConfig{}, false, true},
        {"notFound", 404, "{}", AppConfig{}, false, true},
        {"notJson", 200, "<html>hello</html>", AppConfig{}, false, true},
        {"jsonArray", 200, "[1,2]", AppConfig{}, false, true},
        {"entryNotAnObject", 200, R"({"1.2.3":"staging"})", AppConfig{}, false, true},
        // A wrong-typed member keeps its default; the entry's other members stay.
        {"wrongTypedMember", 200, R"({"1.2.3":{"environment":"staging","prettyLogs":"yes"},"default":)" + localhostJson + "}",
         withEnvironment("staging"), false, false},
        {"wrongTypedDefault", 200, R"({"default":{"logLevel":2,"environment":"localhost"}})",
         withEnvironment("localhost"), true, false},
    };

    // All the documents are registered on one peer under their case names before any fetch is
    // made.
    test::RemoteConfigPeer peer;
    for (const auto& c : cases)
        peer.serve(c.name, c.status, c.body);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = peer.url(c.name);
        const auto result = fetch(url);
        EXPECT_EQ(result.config, c.expected);
        EXPECT_EQ(result.output.find(absentMessage) != std::string::npos, c.absentPrinted) << result.output;
        // The heading names the exact URL fetched and is followed by a newline.
        const std::string errorHead = "⚠️ Error while getting remote config from " + url + "\n";
        EXPECT_EQ(result.output.find(errorHead) != std::string::npos, c.errorPrinted) << result.output;
    }
}

TEST(RemoteAppConfigRepositoryTest, TheErrorMessageCarriesTheErrorAndAStackTrace)
{
    test::RemoteConfigPeer peer;
    // A default entry that is an array cannot be read as an AppConfig, which produces the error
    // text checked below.
    peer.serve("bad", 200, R"({"default":["staging"]})");
    const auto result = fetch(peer.url("bad"));
    const std::string head = "⚠️ Error while getting remote config from " + peer.url("bad") + "\n";
    ASSERT_NE(result.output.find(head), std::string::npos) << result.output;
    const auto rest = result.output.substr(result.output.find(head) + head.size());
    // The error's own text, a line break, then the frames.
    EXPECT_TRUE(rest.starts_with("Expected an object for \"AppConfig\"")) << rest;
    // Stack frames follow the message, the first of them starting with " 0# ".
    EXPECT_NE(rest.find("\n 0# "), std::string::npos) << rest;
}

TEST(RemoteAppConfigRepositoryTest, UnreachableServerGivesDefaults)
{
    const auto url = test::unreachableUrl();
    const auto result = fetch(url);
    EXPECT_EQ(result.config, AppConfig{});
    EXPECT_NE(result.output.find("⚠️ Error while getting remote config from " + url + "\n"), std::string::npos)
        << result.output;
}

TEST(RemoteAppConfigRepositoryTest, SilentServerTimesOutAndGivesDefaults)
{
    test::SilentPeer peer;
    // Against a peer that never answers, the 200 ms limit produces "No answer within 200 ms" right
    // after the heading.
    const auto result = fetch(peer.url(), 200ms);
    EXPECT_EQ(result.config, AppConfig{});
    EXPECT_NE(result.output.find("⚠️ Error while getting remote config from " + peer.url() + "\nNo answer within 200 ms\n"),
              std::string::npos)
        << result.output;
}

TEST(RemoteAppConfigRepositoryTest, UnparseableUrlGivesDefaultsWithoutAMessage)
{
    // An empty URL, an unclosed IPv6 bracket and a host with a space all give defaults with
    // nothing printed, unlike network errors.
    for (const char* url : {"", "http://[::1", "http://exa mple.com/"}) {
        SCOPED_TRACE(url);
        const auto result = fetch(url);
        EXPECT_EQ(result.config, AppConfig{});
        EXPECT_EQ(result.output, "");
    }
}

} // namespace
} // namespace tandrel
