/*
 * Turns a location string into a `NavigationState` by matching its path against a static route
 * tree, and drives an `AppRouter` that holds the current state and tells per-navigator observers
 * what changed. Routes come in three kinds: plain pages, animated pages with a query record of
 * their own, and shells that open a nested navigator. `matchLocation` walks the matched chain from
 * root to leaf, tags each page with its navigator, runs each builder to parse the query and keeps
 * the first transition it finds. `AppRouter::go` swaps the whole state at once, and `report` diffs
 * the old and new page lists per navigator.
 */
#include "presentation/navigation/Navigation.h"

#include "core/errors/AppError.h"
#include "core/platform/TestTrace.h"

#include <QUrl>
#include <QUrlQuery>

#include <string_view>

namespace tandrel {

AnimatedTransition animatedTransitionFor(std::optional<bool> useAnimation)
{
    // Animation is on unless explicitly false: both nullopt and true give the slide.
    if (!useAnimation || *useAnimation)
        return SlideAnimatedTransition;
    return InstantsTransition();
}

std::vector<std::shared_ptr<NavigatorObserver>> mapToProxyObservers(const std::vector<std::shared_ptr<NavigatorObserver>>& observers)
{
    // Each call makes fresh wrappers, so the desktop and settings navigators each get their own
    // list, separate from the root's.
    std::vector<std::shared_ptr<NavigatorObserver>> proxies;
    for (const auto& observer : observers)
        proxies.push_back(std::make_shared<ProxyNavigatorObserver>(observer));
    return proxies;
}

namespace {

MatchedPage page(const std::string& navigator, std::string_view name)
{
    // The key joins navigator and name: navigator "desktop" and name "x" give "desktop:x", so the
    // same name under two navigators gets two keys.
    return {navigator, std::string(name), navigator + ":" + std::string(name)};
}

constexpr std::string_view kDesktopShell = "desktopShell";
constexpr std::string_view kSettingsShell = "settingsShell";

} // namespace

AnimatedTransition chooseTransition(const std::optional<BaseAppQueryParam>& params)
{
    return animatedTransitionFor(params ? std::optional<bool>(params->useAnimation) : std::nullopt);
}

RouteDefinition buildRoute(const NamedRoute& route, std::vector<RouteDefinition> children)
{
    RouteDefinition definition;
    // A plain route has no builder and no transition, so it never parses a query or picks the
    // transition.
    definition.kind = RouteDefinition::Kind::plain;
    definition.route = route;
    definition.pageName = std::string(route.name);
    definition.children = std::move(children);
    return definition;
}

RouteDefinition buildRouteWithAnimatedTransition(TransitionChooser chooser, PageBuilder builder, const NamedRoute& route)
{
    RouteDefinition definition = buildRoute(route);
    definition.kind = RouteDefinition::Kind::animated;
    definition.transition = std::move(chooser);
    definition.build = std::move(builder);
    return definition;
}

RouteDefinition buildShellRouteWithAnimation(TransitionChooser chooser, PageBuilder frameBuilder, std::string frameName,
                                             std::string navigatorKey, std::string parentNavigatorKey,
                                             std::vector<RouteDefinition> children)
{
    // A shell sets no `route`, so `matchIn` passes through it without checking a path, and its
    // children match against the parent's base.
    RouteDefinition definition;
    definition.kind = RouteDefinition::Kind::shell;
    definition.pageName = std::move(frameName);
    definition.navigatorKey = std::move(navigatorKey);
    definition.parentNavigatorKey = std::move(parentNavigatorKey);
    definition.transition = std::move(chooser);
    definition.build = std::move(frameBuilder);
    definition.children = std::move(children);
    return definition;
}

namespace {

RouteDefinition buildSettingsShellRoute()
{
    // A plain frame: the settings pages enter as the toolkit's default pages do.
    return buildShellRouteWithAnimation({}, {}, std::string(kSettingsShell), "settings", "desktop",
                                        {buildRoute(SettingsAudioRoute), buildRoute(SettingsDeviceRoute)});
}

RouteDefinition buildDesktopShellRoute()
{
    return buildShellRouteWithAnimation(
        [](const NavigationState& state) {
            // With a query the record decides; without one the frame slides in.
            if (state.queryParameters.empty())
                return SlideAnimatedTransition;
            // `desktopParams` is filled by this definition's builder, which `matchLocation` runs
            // before the chooser under the same empty-query guard.
            return chooseTransition(BaseAppQueryParam{state.desktopParams->useAnimation});
        },
        [](NavigationState& state) {
            if (!state.queryParameters.empty())
                state.desktopParams = DesktopRouteQueryParams::fromQuery(state.queryParameters);
        },
        std::string(kDesktopShell), "desktop", "root",
        {buildRoute(TalkRoute), buildRoute(HistoryRoute), buildRoute(NewsRoute), buildRoute(TextRoute),
         buildSettingsShellRoute()});
}

// Depth first, in the table's order; `chain` ends with the matched route when one is found.
bool matchIn(const std::vector<RouteDefinition>& routes, const std::string& base, const std::string& path,
             std::vector<const RouteDefinition*>& chain)
{
    for (const auto& definition : routes) {
        std::string full = base;
        if (definition.route) {
            const std::string own(definition.route->path);
            // A path starting with '/' is absolute, and any other is joined to the base: base "/a"
            // and own "b" give "/a/b". Requiring "/" after a prefix stops "/a" from matching
            // "/ab".
            full = own.starts_with('/') ? own : base + "/" + own;
            if (path != full && !path.starts_with(full + "/"))
                continue;
        }
        // Pushed before descending so the chain holds every ancestor, and popped on failure so a
        // dead branch leaves nothing behind. A shell matches only through one of its children.
        chain.push_back(&definition);
        // An exact match ends the search even when the route has children, while a prefix match
        // goes deeper.
        if (definition.route && path == full)
            return true;
        if (matchIn(definition.children, full, path, chain))
            return true;
        chain.pop_back();
    }
    return false;
}

} // namespace

// Built once on first call. The first route in this order that matches wins.
const std::vector<RouteDefinition>& defineRoutes()
{
    // Mini reads its record also when the query is empty: the page needs a display mode.
    static const std::vector<RouteDefinition> routes{
        buildRoute(AuthLoginRoute, {buildRoute(AuthSignUpRoute)}),
        buildRouteWithAnimatedTransition(
            [](const NavigationState& state) { return chooseTransition(BaseAppQueryParam{state.miniParams->useAnimation}); },
            [](NavigationState& state) { state.miniParams = MiniRouteQueryParams::fromQuery(state.queryParameters); },
            MiniRoute),
        buildDesktopShellRoute(),
    };
    return routes;
}

NavigationState matchLocation(const std::string& location)
{
    const QUrl url(QString::fromStdString(location));
    NavigationState state;
    state.location = location;
    state.path = url.path().toStdString();
    // Query values are fully decoded and kept in order, duplicates included.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        state.queryParameters.emplace_back(key.toStdString(), value.toStdString());

    std::vector<const RouteDefinition*> chain;
    if (!matchIn(defineRoutes(), "", state.path, chain))
        throw ArgumentError("No route for location " + location);
    // A shell page belongs to its parent's navigator, and only the pages after it move into the
    // shell's navigator.
    std::string navigator = "root";
    bool transitionChosen = false;
    for (const auto* definition : chain) {
        state.pages.push_back(page(navigator, definition->pageName));
        if (definition->build)
            definition->build(state);
        // The outermost transition in the chain wins. `transitionPageKey` records which page it
        // animates.
        if (definition->transition && !transitionChosen) {
            state.transition = definition->transition(state);
            state.transitionPageKey = state.pages.back().pageKey;
            transitionChosen = true;
        }
        if (definition->kind == RouteDefinition::Kind::shell)
            navigator = definition->navigatorKey;
    }
    return state;
}

std::vector<MatchedPage> NavigationState::pagesOf(const std::string& navigator) const
{
    std::vector<MatchedPage> own;
    for (const auto& p : pages)
        if (p.navigator == navigator)
            own.push_back(p);
    return own;
}

AppRouter::AppRouter(std::vector<std::shared_ptr<NavigatorObserver>> observers, std::string initialLocation)
    : m_rootObservers(observers)
    , m_desktopObservers(mapToProxyObservers(observers))
    , m_settingsObservers(mapToProxyObservers(observers))
{
    // Navigates at once, so observers receive pushes for the initial pages, diffed against an
    // empty state.
    go(initialLocation);
}

std::vector<std::shared_ptr<NavigatorObserver>>& AppRouter::observersOf(const std::string& navigator)
{
    if (navigator == "desktop")
        return m_desktopObservers;
    if (navigator == "settings")
        return m_settingsObservers;
    // Any navigator other than "desktop" or "settings" uses the root list.
    return m_rootObservers;
}

void AppRouter::go(const std::string& location)
{
    NavigationState next = matchLocation(location);
    // The state is replaced before observers hear of it, so they see the new state as current.
    NavigationState previous = std::exchange(m_state, std::move(next));
    report(previous, m_state);
    testTrace("ROUTE", m_state.location);
    if (m_onChanged)
        m_onChanged();
}

bool AppRouter::pop()
{
    if (m_state.pages.size() < 2)
        return false;
    const auto& top = m_state.pages.back();
    const auto& below = m_state.pages[m_state.pages.size() - 2];
    // Only a navigator with a page under its top one can pop; shells replace, they do not stack.
    if (below.navigator != top.navigator || below.name == kDesktopShell || below.name == kSettingsShell)
        return false;
    // Pops by dropping the last path segment and navigating there: "/a/b" goes to "/a".
    go(m_state.path.substr(0, m_state.path.rfind('/')));
    return true;
}

void AppRouter::report(const NavigationState& from, const NavigationState& to)
{
    auto nameOf = [](const MatchedPage& p) -> std::optional<std::string> {
        if (p.name == kDesktopShell || p.name == kSettingsShell)
            return std::nullopt;
        return p.name;
    };
    for (const std::string navigator : {"root", "desktop", "settings"}) {
        const std::vector<MatchedPage> before = from.pagesOf(navigator);
        const std::vector<MatchedPage> after = to.pagesOf(navigator);
        // A navigator that keeps its pages is skipped, and so is one left empty, so leaving a
        // navigator entirely reports nothing for it.
        if (before == after || after.empty())
            continue;
        std::size_t common = 0;
        // Counts the common prefix. For example, before [A,B] and after [A,C,D] give common 1,
        // which leads to a replace of B by C and then a push of D over C.
        while (common < before.size() && common < after.size() && before[common] == after[common])
            ++common;
        auto& observers = observersOf(navigator);
        for (auto& observer : observers) {
            if (common == before.size()) {
                for (std::size_t i = common; i < after.size(); ++i)
                    observer->didPush(nameOf(after[i]), i > 0 ? nameOf(after[i - 1]) : std::nullopt);
            } else if (common == after.size()) {
                // Pops run from the top down, each reported with the page beneath it.
                for (std::size_t i = before.size(); i-- > common;)
                    observer->didPop(nameOf(before[i]), i > 0 ? nameOf(before[i - 1]) : std::nullopt);
            } else {
                // The replaced page reported is the old top, not the first differing page: before
                // [A,B,E] and after [A,C] report C replacing E.
                observer->didReplace(nameOf(after[common]), nameOf(before.back()));
                for (std::size_t i = common + 1; i < after.size(); ++i)
                    observer->didPush(nameOf(after[i]), nameOf(after[i - 1]));
            }
        }
    }
}

namespace {
RouterConfigurator*& currentSlot()
{
    // The slot holds the pointer only: it owns nothing and is never cleared by a configurator's
    // destruction.
    static RouterConfigurator* current = nullptr;
    return current;
}
} // namespace

RouterConfigurator::RouterConfigurator(std::vector<std::shared_ptr<NavigatorObserver>> observers)
    : m_observers(std::move(observers))
{
}

AppRouter& RouterConfigurator::config()
{
    // The router is created on first call, and its constructor performs the initial navigation to
    // `kInitialLocation`.
    if (!m_router)
        m_router = std::make_unique<AppRouter>(m_observers, kInitialLocation);
    return *m_router;
}

void RouterConfigurator::setCurrent(RouterConfigurator* configurator)
{
    currentSlot() = configurator;
}

RouterConfigurator* RouterConfigurator::current()
{
    return currentSlot();
}

void navigate(AppRouter& router, const std::vector<NamedRoute>& routes, const std::optional<QueryParams>& params)
{
    // A location with no matching route throws out of `go`, leaving the router unchanged.
    router.go(buildLocation(routes, params));
}

} // namespace tandrel
