/*
 * Tests the router through the free navigate helper and AppRouter. Each test builds a router with
 * an observer list and a start location, makes one or more moves, and reads state() afterwards.
 * The parameterized Navigate and BadLocation suites check the location, path, query, transition
 * and route name a move produces, and which moves are refused. The Router and DesktopRouteObserver
 * tests check the shared shell frame and the events reported to observers. RouteTree checks
 * defineRoutes and matchLocation, and PageStack checks which pages each navigator holds after a
 * move, which of them stayed and which one slides in.
 */
#include "core/errors/AppError.h"
#include "presentation/navigation/Navigation.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>

using namespace tandrel;

namespace {

// One navigate call's input (routes and optional query record) with the state it must produce;
// name labels the case in output and in the test name.
struct NavigateCase {
    const char* name;
    std::vector<NamedRoute> routes;
    std::optional<QueryParams> params;
    std::string location;
    std::string path;
    QueryMap query;
    AnimatedTransition::Kind transition;
    std::string routeName;
};

// gtest finds this overload for the parameter type, so a failing case is printed by its name
// rather than as raw bytes.
void PrintTo(const NavigateCase& c, std::ostream* out)
{
    *out << c.name;
}

class Navigate : public ::testing::TestWithParam<NavigateCase> {};

TEST_P(Navigate, GoesToTheLocationWithItsTransition)
{
    const auto& c = GetParam();
    // Every case starts from "/auth" with no observers, so the expected state comes from this
    // single navigate call.
    AppRouter router({}, "/auth");
    navigate(router, c.routes, c.params);
    EXPECT_EQ(router.state().location, c.location);
    EXPECT_EQ(router.state().path, c.path);
    EXPECT_EQ(router.state().queryParameters, c.query);
    EXPECT_EQ(router.state().transition.kind, c.transition);
    EXPECT_EQ(router.state().routeName(), c.routeName);
}

// The query keeps the record's field order: MiniRouteQueryParams{false, large} gives
// "useAnimation=false&miniDisplayMode=large", and useAnimation=false makes the transition instant.
// signUpUnderSignIn nests two routes into "/auth/signUp", named after the last one. settingsAudio
// shows a route name ("audioSettings") that differs from its path segment. The last argument names
// each instance after its case, so case names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Routes, Navigate,
    ::testing::Values(
        NavigateCase{"talkWithoutQuery", {TalkRoute}, std::nullopt, "/talk", "/talk", {},
                     AnimatedTransition::Kind::slide, "talk"},
        NavigateCase{"miniLargeInstant",
                     {MiniRoute},
                     MiniRouteQueryParams{false, MiniDisplayMode::large},
                     "/mini?useAnimation=false&miniDisplayMode=large",
                     "/mini",
                     {{"useAnimation", "false"}, {"miniDisplayMode", "large"}},
                     AnimatedTransition::Kind::instant,
                     "mini"},
        NavigateCase{"talkWithDrawer",
                     {TalkRoute},
                     DesktopRouteQueryParams{false, true},
                     "/talk?useAnimation=false&openDrawerMenu=true",
                     "/talk",
                     {{"useAnimation", "false"}, {"openDrawerMenu", "true"}},
                     AnimatedTransition::Kind::instant,
                     "talk"},
        NavigateCase{"signUpUnderSignIn", {AuthLoginRoute, AuthSignUpRoute}, std::nullopt, "/auth/signUp",
                     "/auth/signUp", {}, AnimatedTransition::Kind::slide, "signUp"},
        NavigateCase{"settingsAudio", {SettingsAudioRoute}, std::nullopt, "/settings/audio", "/settings/audio", {},
                     AnimatedTransition::Kind::slide, "audioSettings"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no query record, animatedTransitionFor falls back to the slide.
TEST(Navigate, TheInstantTransitionLastsOneMicrosecondAndTheSlide300Ms)
{
    EXPECT_EQ(InstantsTransition().duration, std::chrono::microseconds(1));
    EXPECT_EQ(SlideAnimatedTransition.duration, std::chrono::milliseconds(300));
    EXPECT_EQ(SlideAnimatedTransition.beginOffsetY, 1.0);
    EXPECT_EQ(animatedTransitionFor(std::nullopt).kind, AnimatedTransition::Kind::slide);
}

// Refused here: a mini record on the talk route, a desktop record on the text route, and an empty
// route list. Each throws ArgumentError before the router moves, so the location stays "/talk".
TEST(Navigate, AQueryRecordOfTheWrongTypeOrForAPlainRouteIsRefused)
{
    AppRouter router({}, "/talk");
    EXPECT_THROW(navigate(router, {TalkRoute}, MiniRouteQueryParams{true, MiniDisplayMode::regular}), ArgumentError);
    EXPECT_THROW(navigate(router, {TextRoute}, DesktopRouteQueryParams{true, false}), ArgumentError);
    EXPECT_THROW(navigate(router, {}, std::nullopt), ArgumentError);
    EXPECT_EQ(router.state().location, "/talk");
}

// A location string that go() must reject.
struct BadLocationCase {
    const char* location;
};
void PrintTo(const BadLocationCase& c, std::ostream* out)
{
    *out << c.location;
}
class BadLocation : public ::testing::TestWithParam<BadLocationCase> {};

// go() throws AppError while building the page and leaves the state at the start location.
TEST_P(BadLocation, FailsWhileBuildingThePageAndKeepsTheCurrentOne)
{
    AppRouter router({}, "/talk");
    EXPECT_THROW(router.go(GetParam().location), AppError);
    EXPECT_EQ(router.state().location, "/talk");
}

// A desktop query with only useAnimation is refused, while the settings location in RouteTree with
// both parameters is accepted. "/mini" needs its query, an unknown mode or an upper-case "TRUE" is
// refused, and the last two paths match no route.
INSTANTIATE_TEST_SUITE_P(Routes, BadLocation,
                         ::testing::Values(BadLocationCase{"/talk?useAnimation=false"},
                                           BadLocationCase{"/mini"}, BadLocationCase{"/mini?miniDisplayMode=huge"},
                                           BadLocationCase{"/talk?openDrawerMenu=TRUE"},
                                           BadLocationCase{"/debugInfo"}, BadLocationCase{"/nowhere"}));

// The first page is the desktop shell frame. Moving from talk to text keeps that same page
// (compared with ==), and the new last page is text on the desktop navigator.
TEST(Router, TalkAndTextShareTheDesktopShellFrame)
{
    AppRouter router({}, "/talk");
    const auto shell = router.state().pages.front();
    navigate(router, {TextRoute});
    EXPECT_EQ(router.state().pages.front(), shell);
    EXPECT_EQ(router.state().pages.back().name, "text");
    EXPECT_EQ(router.state().pages.back().navigator, "desktop");
}

// Records every observer call as one string; n writes an absent route name as "-". didReplace
// lists the old route first, then the new one.
class RecordingObserver : public NavigatorObserver {
public:
    std::vector<std::string> events;
    static std::string n(const std::optional<std::string>& s) { return s.value_or("-"); }
    void didPush(const std::optional<std::string>& r, const std::optional<std::string>&) override
    {
        events.push_back("push " + n(r));
    }
    void didPop(const std::optional<std::string>& r, const std::optional<std::string>& p) override
    {
        events.push_back("pop " + n(r) + " to " + n(p));
    }
    void didReplace(const std::optional<std::string>& r, const std::optional<std::string>& o) override
    {
        events.push_back("replace " + n(o) + " with " + n(r));
    }
};

// Tracing the expected events: starting at /talk pushes the unnamed shell ("push -") and then
// talk. Text replaces talk. Device settings replaces text with the unnamed settings shell, then
// pushes deviceSettings. Auth/signUp replaces the root's shell with auth, then pushes signUp. The
// first pop reports "pop signUp to auth". The second pop returns false and reports nothing.
TEST(Router, EveryNavigatorReportsToTheSameObservers)
{
    auto recorder = std::make_shared<RecordingObserver>();
    AppRouter router({recorder}, "/talk");
    navigate(router, {TextRoute});
    navigate(router, {SettingsDeviceRoute});
    navigate(router, {AuthLoginRoute, AuthSignUpRoute});
    EXPECT_TRUE(router.pop());
    EXPECT_FALSE(router.pop());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"push -", "push talk", "replace talk with text",
                                                          "replace text with -", "push deviceSettings",
                                                          "replace - with auth", "push signUp", "pop signUp to auth"}));
}

// A listener that subscribes before any navigation receives nothing, even after processEvents
// gives queued deliveries a chance. config() returns the same router every time. After a push and
// a pop, a late listener receives exactly one value, the latest name "auth", which the early
// listener also received last.
TEST(DesktopRouteObserver, ANewListenerGetsTheLatestNameAndNothingBeforeTheFirst)
{
    auto observer = std::make_shared<DesktopRouteObserver>();
    std::vector<std::optional<std::string>> early;
    auto earlySubscription = observer->currentRouteNameStream().listen([&](const auto& name) { early.push_back(name); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(early.empty());

    RouterConfigurator configurator({observer});
    auto& router = configurator.config();
    EXPECT_EQ(&router, &configurator.config());
    navigate(router, {AuthLoginRoute, AuthSignUpRoute});
    router.pop();
    std::vector<std::optional<std::string>> late;
    auto lateSubscription = observer->currentRouteNameStream().listen([&](const auto& name) { late.push_back(name); });
    tandrel::test::waitUntil([&] { return !late.empty(); });
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0], "auth");
    EXPECT_EQ(early.back(), "auth");
}

} // namespace

namespace {

// Three top routes: sign-in with sign-up as its child, the animated mini route, and the desktop
// shell on the root navigator. The shell's five children end with the settings shell, whose own
// navigator holds the audio and device pages.
TEST(RouteTree, SignInMiniAndTheDesktopShellAroundTheSettingsShell)
{
    const auto& routes = defineRoutes();
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0].route, AuthLoginRoute);
    ASSERT_EQ(routes[0].children.size(), 1u);
    EXPECT_EQ(routes[0].children[0].route, AuthSignUpRoute);
    EXPECT_EQ(routes[1].kind, RouteDefinition::Kind::animated);
    EXPECT_EQ(routes[1].route, MiniRoute);
    const auto& desktop = routes[2];
    EXPECT_EQ(desktop.kind, RouteDefinition::Kind::shell);
    EXPECT_EQ(desktop.navigatorKey, "desktop");
    EXPECT_EQ(desktop.parentNavigatorKey, "root");
    std::vector<std::string> children;
    for (const auto& child : desktop.children)
        children.push_back(child.pageName);
    EXPECT_EQ(children, (std::vector<std::string>{"talk", "history", "news", "text", "settingsShell"}));
    const auto& settings = desktop.children.back();
    EXPECT_EQ(settings.navigatorKey, "settings");
    EXPECT_EQ(settings.parentNavigatorKey, "desktop");
    ASSERT_EQ(settings.children.size(), 2u);
    EXPECT_EQ(settings.children[0].route, SettingsAudioRoute);
    EXPECT_EQ(settings.children[1].route, SettingsDeviceRoute);
}

// Without a query there are no desktop parameters. openDrawerMenu alone gives parameters and still
// slides, since useAnimation is absent. With useAnimation=false the settings location is instant,
// and its third page belongs to the settings navigator.
TEST(RouteTree, TheDesktopShellOpensItsDrawerOnlyWhenTheQuerySaysSo)
{
    EXPECT_FALSE(matchLocation("/talk").desktopParams.has_value());
    const auto withDrawer = matchLocation("/text?openDrawerMenu=true");
    ASSERT_TRUE(withDrawer.desktopParams.has_value());
    EXPECT_TRUE(withDrawer.desktopParams->openDrawerMenu);
    EXPECT_EQ(withDrawer.transition.kind, AnimatedTransition::Kind::slide);
    const auto settings = matchLocation("/settings/device?useAnimation=false&openDrawerMenu=false");
    EXPECT_EQ(settings.transition.kind, AnimatedTransition::Kind::instant);
    ASSERT_EQ(settings.pages.size(), 3u);
    EXPECT_EQ(settings.pages[2].navigator, "settings");
}

} // namespace

namespace {

// Page names in order, so a navigator's stack can be compared as plain strings.
std::vector<std::string> namesOf(const std::vector<MatchedPage>& pages)
{
    std::vector<std::string> names;
    for (const auto& p : pages)
        names.push_back(p.name);
    return names;
}

using Names = std::vector<std::string>;

// From a start location, one move; then the pages each navigator holds, which of them are the
// same pages as before the move, and which page slides in (none: every page appears at once).
struct StackCase {
    // kept holds the names of pages after the move that equal a page from before it. slides names
    // the one new page that carries transitionPageKey under a slide transition, and stays empty
    // when nothing slides.
    const char* name;
    const char* start;
    std::function<void(AppRouter&)> move;
    Names root;
    Names desktop;
    Names settings;
    Names kept;
    std::string slides;
};

void PrintTo(const StackCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(PageStack, HoldsTheMatchedPagesAndKeepsThoseThatStay)
{
    // The move runs on a router started at c.start, and before keeps a copy of that router's pages
    // for the comparison.
    const auto& c = GetParam();
    AppRouter router({}, c.start);
    const auto before = router.state().pages;
    c.move(router);
    const auto& after = router.state();
    EXPECT_EQ(namesOf(after.pagesOf("root")), c.root);
    EXPECT_EQ(namesOf(after.pagesOf("desktop")), c.desktop);
    EXPECT_EQ(namesOf(after.pagesOf("settings")), c.settings);
    Names kept;
    std::string slides;
    for (const auto& p : after.pages) {
        // Equality with a page from before the move is what counts as the same page, so a
        // recreated page with the same name is not counted as kept.
        const bool stayed = std::find(before.begin(), before.end(), p) != before.end();
        if (stayed)
            kept.push_back(p.name);
        // A kept page never counts as sliding, even if it carries the transition key.
        if (!stayed && p.pageKey == after.transitionPageKey && after.transition.kind == AnimatedTransition::Kind::slide)
            slides = p.name;
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(slides, c.slides);
}

// From /talk to text, the frame is kept and nothing new slides. From /auth to talk, the shell is
// new and slides in. Coming back from mini with useAnimation=false is instant, so nothing slides.
// A deep link to device settings slides the desktop shell, not the inner page. A pop with nothing
// below it returns false and keeps every page.
INSTANTIATE_TEST_SUITE_P(
    Routes, PageStack,
    ::testing::Values(
        StackCase{"pushSignUpAboveSignIn", "/auth", [](AppRouter& r) { navigate(r, {AuthLoginRoute, AuthSignUpRoute}); },
                  {"auth", "signUp"}, {}, {}, {"auth"}, ""},
        StackCase{"popBackToTheSameSignIn", "/auth/signUp", [](AppRouter& r) { EXPECT_TRUE(r.pop()); }, {"auth"}, {}, {},
                  {"auth"}, ""},
        StackCase{"deepLinkToSignUpBuildsSignInBelow", "/talk", [](AppRouter& r) { r.go("/auth/signUp"); },
                  {"auth", "signUp"}, {}, {}, {}, ""},
        StackCase{"replaceInsideTheShellKeepsTheFrameAndSlidesNothing", "/talk",
                  [](AppRouter& r) { navigate(r, {TextRoute}); }, {"desktopShell"}, {"text"}, {}, {"desktopShell"}, ""},
        StackCase{"theShellSlidesInWhenItEnters", "/auth", [](AppRouter& r) { navigate(r, {TalkRoute}); },
                  {"desktopShell"}, {"talk"}, {}, {}, "desktopShell"},
        StackCase{"backFromMiniEntersAtOnce", "/mini?useAnimation=false&miniDisplayMode=regular",
                  [](AppRouter& r) { navigate(r, {TalkRoute}, DesktopRouteQueryParams{false, true}); }, {"desktopShell"},
                  {"talk"}, {}, {}, ""},
        StackCase{"deepLinkIntoTheSettings", "/auth", [](AppRouter& r) { r.go("/settings/device"); }, {"desktopShell"},
                  {"settingsShell"}, {"deviceSettings"}, {}, "desktopShell"},
        StackCase{"settingsPagesReplaceEachOtherInTheirFrame", "/settings/audio",
                  [](AppRouter& r) { navigate(r, {SettingsDeviceRoute}); }, {"desktopShell"}, {"settingsShell"},
                  {"deviceSettings"}, {"desktopShell", "settingsShell"}, ""},
        StackCase{"settingsToTalkDropsTheSettingsFrame", "/settings/device",
                  [](AppRouter& r) { navigate(r, {TalkRoute}); }, {"desktopShell"}, {"talk"}, {}, {"desktopShell"}, ""},
        StackCase{"popWithNothingBelowStays", "/talk", [](AppRouter& r) { EXPECT_FALSE(r.pop()); }, {"desktopShell"},
                  {"talk"}, {}, {"desktopShell", "talk"}, ""},
        StackCase{"popInTheSettingsStays", "/settings/audio", [](AppRouter& r) { EXPECT_FALSE(r.pop()); },
                  {"desktopShell"}, {"settingsShell"}, {"audioSettings"}, {"desktopShell", "settingsShell", "audioSettings"},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
