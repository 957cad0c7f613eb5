/*
 * Checks that AnalyticsService passes each call to its providers in order and stops at the first
 * failure, and that screen events are sent as JSON parameter objects. It also checks that
 * AnalyticsRouteObserver turns push, pop and replace into screen views and screen events, without
 * awaiting them. Recording providers note each call as a "method arguments" string, and tests
 * compare those strings. The last tests read FirebaseAnalyticsProvider's debug log lines: null
 * parameters are dropped, and defaults and the user id are appended.
 */
#include "core/account/AccountFakes.h" // the recording provider

#include "core/analytics/AnalyticsRouteObserver.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/FirebaseAnalyticsProvider.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tandrel {
namespace {

using test::RecordingAnalyticsProvider;

// The providers are declared before service, so they are built first and can be handed to it in
// this order.
struct TwoProviders {
    std::shared_ptr<RecordingAnalyticsProvider> first = std::make_shared<RecordingAnalyticsProvider>();
    std::shared_ptr<RecordingAnalyticsProvider> second = std::make_shared<RecordingAnalyticsProvider>();
    AnalyticsService service{{first, second}};
};

TEST(AnalyticsService, CallsEveryProviderInOrder)
{
    TwoProviders p;
    test::run(p.service.logLogin("google"));
    test::run(p.service.setUserId(std::nullopt));
    // An absent user id is recorded as the word null.
    const std::vector<std::string> expected{"logLogin google", "setUserId null"};
    EXPECT_EQ(p.first->calls, expected);
    EXPECT_EQ(p.second->calls, expected);
}

TEST(AnalyticsService, AProviderErrorReachesTheCallerAndStopsTheRest)
{
    TwoProviders p;
    // The first provider records the failing call before throwing AppError, so its list holds that
    // call while the second's stays empty.
    p.first->failOn = "logAppOpen";
    EXPECT_THROW(test::run(p.service.logAppOpen()), AppError);
    EXPECT_EQ(p.first->calls, std::vector<std::string>{"logAppOpen"});
    EXPECT_TRUE(p.second->calls.empty());
}

TEST(AnalyticsService, ScreenEventsCarryTheirParameters)
{
    TwoProviders p;
    test::run(p.service.screenOpened("/talk", "TalkRoute"));
    test::run(p.service.screenClosed("/talk", "TalkRoute"));
    test::run(p.service.screenReplaced("/login", "/talk", "TalkRoute"));
    EXPECT_EQ(p.second->calls,
              (std::vector<std::string>{
                  R"(logEvent screen_opened {"screen_name":"/talk","screen_class":"TalkRoute"})",
                  R"(logEvent screen_closed {"screen_name":"/talk","screen_class":"TalkRoute"})",
                  R"(logEvent screen_replaced {"old_screen_name":"/login","screen_name":"/talk","screen_class":"TalkRoute"})"}));
}

struct ObserverCase {
    const char* name;
    std::function<void(AnalyticsRouteObserver&)> act;
    std::vector<std::string> calls; // in any order: the observer does not wait for one before the next
};

// Lets gtest print a failing case by its label instead of its raw bytes.
void PrintTo(const ObserverCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnalyticsRouteObserverTest : public ::testing::TestWithParam<ObserverCase> {};

const AnalyticsRoute talk{"/talk", "TalkRoute"};
// With a missing name or an empty one, the observer uses the class as the screen name.
const AnalyticsRoute unnamed{std::nullopt, "DesktopShellRoute"};
const AnalyticsRoute emptyName{"", "SettingsRoute"};

TEST_P(AnalyticsRouteObserverTest, ReportsRouteChanges)
{
    auto provider = std::make_shared<RecordingAnalyticsProvider>();
    AnalyticsService service({provider});
    AnalyticsRouteObserver observer(service);
    GetParam().act(observer);
    // The observer starts its service calls without waiting for them, so nothing is recorded until
    // the event loop runs.
    test::processEvents();
    std::vector<std::string> calls = provider->calls;
    std::vector<std::string> expected = GetParam().calls;
    // Both lists are sorted because the observer fixes no order between a screen view and its
    // event.
    std::sort(calls.begin(), calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
}

// Each case is named by its label, so labels must stay valid test-name identifiers.
INSTANTIATE_TEST_SUITE_P(
    Routes, AnalyticsRouteObserverTest,
    ::testing::Values(
        ObserverCase{"PushNamed", [](auto& o) { o.didPush(talk, unnamed); },
                     {"logScreenView TalkRoute /talk",
                      R"(logEvent screen_opened {"screen_name":"/talk","screen_class":"TalkRoute"})"}},
        ObserverCase{"PushWithoutNameUsesTheClass", [](auto& o) { o.didPush(unnamed, std::nullopt); },
                     {"logScreenView DesktopShellRoute DesktopShellRoute",
                      R"(logEvent screen_opened {"screen_name":"DesktopShellRoute","screen_class":"DesktopShellRoute"})"}},
        ObserverCase{"PushWithEmptyNameUsesTheClass", [](auto& o) { o.didPush(emptyName, talk); },
                     {"logScreenView SettingsRoute SettingsRoute",
                      R"(logEvent screen_opened {"screen_name":"SettingsRoute","screen_class":"SettingsRoute"})"}},
        ObserverCase{"PopShowsThePreviousRoute", [](auto& o) { o.didPop(talk, unnamed); },
                     {R"(logEvent screen_closed {"screen_name":"/talk","screen_class":"TalkRoute"})",
                      "logScreenView DesktopShellRoute DesktopShellRoute"}},
        ObserverCase{"PopOfTheFirstRouteHasNoScreenView", [](auto& o) { o.didPop(talk, std::nullopt); },
                     {R"(logEvent screen_closed {"screen_name":"/talk","screen_class":"TalkRoute"})"}},
        ObserverCase{"Replace", [](auto& o) { o.didReplace(talk, emptyName); },
                     {"logScreenView TalkRoute /talk",
                      R"(logEvent screen_replaced {"old_screen_name":"SettingsRoute","screen_name":"/talk","screen_class":"TalkRoute"})"}},
        ObserverCase{"ReplaceWithoutOldRoute", [](auto& o) { o.didReplace(talk, std::nullopt); },
                     {"logScreenView TalkRoute /talk",
                      R"(logEvent screen_replaced {"old_screen_name":"","screen_name":"/talk","screen_class":"TalkRoute"})"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The failing call runs after didPush has returned, so didPush cannot throw it. Once the loop
// runs, the error must be logged exactly once as uncaught.
TEST(AnalyticsRouteObserver, ProviderErrorsGoToTheUncaughtErrorHandler)
{
    auto provider = std::make_shared<RecordingAnalyticsProvider>();
    provider->failOn = "logScreenView";
    AnalyticsService service({provider});
    AnalyticsRouteObserver observer(service);
    test::LogCapture log;
    EXPECT_NO_THROW(observer.didPush(talk, std::nullopt));
    test::processEvents();
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 1);
}

// The provider writes each event to the debug log as the analytics service would receive it.
TEST(FirebaseAnalyticsProvider, WritesEventsAtDebugLevelWithoutNullParameters)
{
    test::LogCapture log;
    FirebaseAnalyticsProvider provider;
    Json parameters = Json::object();
    parameters["kept"] = "yes";
    // A parameter set to null is left out of the logged object.
    parameters["dropped"] = nullptr;
    test::run(provider.logEvent("with_some", parameters));
    Json allNull = Json::object();
    allNull["a"] = nullptr;
    // Every parameter here is null, so nothing is left and the event is logged with no object.
    test::run(provider.logEvent("with_none", allNull));
    // logLogin is logged as a login event carrying method as its parameter.
    test::run(provider.logLogin("google"));

    EXPECT_EQ(log.countLinesStartingWith(R"(Analytics event with_some {"kept":"yes"})"), 1);
    EXPECT_FALSE(log.contains("dropped"));
    // No parameter left: the event goes without any.
    EXPECT_EQ(log.countLinesStartingWith("Analytics event with_none"), 1);
    EXPECT_FALSE(log.contains("with_none {"));
    EXPECT_EQ(log.countLinesStartingWith(R"(Analytics event login {"method":"google"})"), 1);
}

TEST(FirebaseAnalyticsProvider, EventsCarryTheDefaultsAndTheUserId)
{
    test::LogCapture log;
    FirebaseAnalyticsProvider provider;
    Json defaults = Json::object();
    defaults["app_version"] = "1.2.0";
    defaults["platform"] = "linux";
    test::run(provider.setDefaultParameters(defaults));
    std::optional<std::string> user = "uid-1";
    test::run(provider.setUserId(user));
    test::run(provider.logAppOpen());
    test::run(provider.setUserId(std::nullopt));
    test::run(provider.logAppOpen());

    // Only the first app_open, sent while uid-1 was set, carries the user suffix.
    EXPECT_EQ(log.countLinesStartingWith(
                  R"(Analytics event app_open defaults {"app_version":"1.2.0","platform":"linux"} user uid-1)"),
              1);
    // This prefix also begins the line carrying the user, so a count of 2 shows that both app_open
    // lines carry the defaults.
    EXPECT_EQ(log.countLinesStartingWith(R"(Analytics event app_open defaults {"app_version":"1.2.0","platform":"linux"})"),
              2);
}

} // namespace
} // namespace tandrel
