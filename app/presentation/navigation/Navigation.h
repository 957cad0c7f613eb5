#pragma once

#include "core/streams/ReplayStream.h"
#include "presentation/navigation/Routes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// How a page enters. The slide moves it up from one page height below; the instant one shows it
// unchanged after 1 µs (not 0).
struct AnimatedTransition {
    enum class Kind { slide, instant };
    Kind kind;
    std::chrono::microseconds duration;
    std::chrono::microseconds reverseDuration{300'000};
    double beginOffsetY = 0;

    bool operator==(const AnimatedTransition&) const = default;
};

inline constexpr AnimatedTransition SlideAnimatedTransition{AnimatedTransition::Kind::slide,
                                                            std::chrono::microseconds(300'000),
                                                            std::chrono::microseconds(300'000), 1.0};
inline AnimatedTransition InstantsTransition()
{
    return {AnimatedTransition::Kind::instant, std::chrono::microseconds(1), std::chrono::microseconds(300'000), 0.0};
}

// The slide when there is no record or it asks for animation, else an instant transition.
AnimatedTransition animatedTransitionFor(std::optional<bool> useAnimation);

// What a navigator reports. Names are route names; an absent name is a page without one.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const std::optional<std::string>& route, const std::optional<std::string>& previous) = 0;
    virtual void didPop(const std::optional<std::string>& route, const std::optional<std::string>& revealed) = 0;
    virtual void didReplace(const std::optional<std::string>& newRoute, const std::optional<std::string>& oldRoute) = 0;
};

// Lets one observer watch more than one navigator.
class ProxyNavigatorObserver : public NavigatorObserver {
public:
    explicit ProxyNavigatorObserver(std::shared_ptr<NavigatorObserver> target) : m_target(std::move(target)) {}
    void didPush(const std::optional<std::string>& r, const std::optional<std::string>& p) override { m_target->didPush(r, p); }
    void didPop(const std::optional<std::string>& r, const std::optional<std::string>& p) override { m_target->didPop(r, p); }
    void didReplace(const std::optional<std::string>& n, const std::optional<std::string>& o) override
    {
        m_target->didReplace(n, o);
    }

private:
    std::shared_ptr<NavigatorObserver> m_target;
};

std::vector<std::shared_ptr<NavigatorObserver>> mapToProxyObservers(const std::vector<std::shared_ptr<NavigatorObserver>>& observers);

// Publishes the current route name; a new listener gets the latest one, and nothing before the
// first navigation.
class DesktopRouteObserver : public NavigatorObserver {
public:
    void didPush(const std::optional<std::string>& route, const std::optional<std::string>&) override { m_names.add(route); }
    void didPop(const std::optional<std::string>&, const std::optional<std::string>& revealed) override
    {
        m_names.add(revealed);
    }
    void didReplace(const std::optional<std::string>& newRoute, const std::optional<std::string>&) override
    {
        m_names.add(newRoute);
    }
    ReplayStream<std::optional<std::string>>& currentRouteNameStream() { return m_names; }

private:
    ReplayStream<std::optional<std::string>> m_names;
};

// One page of a matched location and the navigator that shows it.
struct MatchedPage {
    std::string navigator; // "root", "desktop" or "settings"
    std::string name;      // route name, or "desktopShell" / "settingsShell" for a frame
    std::string pageKey;   // stays the same while the same page stays
    bool operator==(const MatchedPage&) const = default;
};

// Where the router is: the location, the pages from the outermost in, and what the pages were
// built with.
struct NavigationState {
    std::string location;
    std::string path;
    QueryMap queryParameters;
    std::vector<MatchedPage> pages;
    AnimatedTransition transition = SlideAnimatedTransition;
    // The page whose route chose the transition (the desktop frame or mini); the pages of plain
    // routes enter without one. Empty when no route of the location has a transition.
    std::string transitionPageKey;
    std::optional<DesktopRouteQueryParams> desktopParams;
    std::optional<MiniRouteQueryParams> miniParams;

    std::string routeName() const { return pages.empty() ? std::string() : pages.back().name; }
    // The pages one navigator holds, bottom first: a child route lies above its parent.
    std::vector<MatchedPage> pagesOf(const std::string& navigator) const;
};

// One entry of the route tree. Pages are named; the views map names to what they show.
using TransitionChooser = std::function<AnimatedTransition(const NavigationState&)>;
// Reads what the page is built from (its query record) into the state; fails on a bad query.
using PageBuilder = std::function<void(NavigationState&)>;

struct RouteDefinition {
    enum class Kind { plain, animated, shell };
    Kind kind = Kind::plain;
    std::optional<NamedRoute> route; // none for a shell
    std::string pageName;            // the route's name, or the shell's frame
    std::string navigatorKey;        // a shell's inner navigator
    std::string parentNavigatorKey;
    TransitionChooser transition;
    PageBuilder build;
    std::vector<RouteDefinition> children;
};

// The slide when the record is absent or asks for animation, else an instant transition.
AnimatedTransition chooseTransition(const std::optional<BaseAppQueryParam>& params);
RouteDefinition buildRoute(const NamedRoute& route, std::vector<RouteDefinition> children = {});
RouteDefinition buildRouteWithAnimatedTransition(TransitionChooser chooser, PageBuilder builder, const NamedRoute& route);
RouteDefinition buildShellRouteWithAnimation(TransitionChooser chooser, PageBuilder frameBuilder, std::string frameName,
                                             std::string navigatorKey, std::string parentNavigatorKey,
                                             std::vector<RouteDefinition> children);
// The route tree: sign-in (with sign-up), mini, and the desktop shell around its pages and the
// settings shell. No route redirects.
const std::vector<RouteDefinition>& defineRoutes();

// Builds the state of a location against the route tree. FormatError for a query the page cannot
// be built from; ArgumentError for a location no route has.
NavigationState matchLocation(const std::string& location);

// The router: one current location, observers per navigator. Each navigator holds the pages the
// location matches, so a child route lies above its parent; a page whose key stays across a
// change of location is the same page. `pop` leaves the top page of a navigator that has more
// than one.
class AppRouter {
public:
    AppRouter(std::vector<std::shared_ptr<NavigatorObserver>> observers, std::string initialLocation);

    const NavigationState& state() const { return m_state; }
    void go(const std::string& location);
    bool pop();
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

private:
    void report(const NavigationState& from, const NavigationState& to);
    std::vector<std::shared_ptr<NavigatorObserver>>& observersOf(const std::string& navigator);

    std::vector<std::shared_ptr<NavigatorObserver>> m_rootObservers;
    std::vector<std::shared_ptr<NavigatorObserver>> m_desktopObservers;
    std::vector<std::shared_ptr<NavigatorObserver>> m_settingsObservers;
    NavigationState m_state;
    std::function<void()> m_onChanged;
};

// The route table's owner: the observers (analytics first, then the desktop route observer), the
// navigator keys, and the router made on first use.
class RouterConfigurator {
public:
    explicit RouterConfigurator(std::vector<std::shared_ptr<NavigatorObserver>> observers);

    static constexpr std::array kNavigatorKeys{"root", "desktop", "settings"};
    static constexpr auto kInitialLocation = "/talk";

    AppRouter& config();
    // The router QML's NavigationController drives; the root view installs it.
    static void setCurrent(RouterConfigurator* configurator);
    static RouterConfigurator* current();

private:
    std::vector<std::shared_ptr<NavigatorObserver>> m_observers;
    std::unique_ptr<AppRouter> m_router;
};

// `navigate`: replace the current location with the one the routes and the query record give.
void navigate(AppRouter& router, const std::vector<NamedRoute>& routes, const std::optional<QueryParams>& params = std::nullopt);

} // namespace tandrel
