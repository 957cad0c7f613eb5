#include "presentation/navigation/Navigation.h"

#include "core/errors/AppError.h"

#include <QUrl>
#include <QUrlQuery>

namespace tandrel {

AnimatedTransition animatedTransitionFor(std::optional<bool> useAnimation)
{
    if (!useAnimation || *useAnimation)
        return SlideAnimatedTransition;
    return InstantsTransition();
}

std::vector<std::shared_ptr<NavigatorObserver>> mapToProxyObservers(const std::vector<std::shared_ptr<NavigatorObserver>>& observers)
{
    std::vector<std::shared_ptr<NavigatorObserver>> proxies;
    for (const auto& observer : observers)
        proxies.push_back(std::make_shared<ProxyNavigatorObserver>(observer));
    return proxies;
}

namespace {

MatchedPage page(const std::string& navigator, std::string_view name)
{
    return {navigator, std::string(name), navigator + ":" + std::string(name)};
}

constexpr std::string_view kDesktopShell = "desktopShell";
constexpr std::string_view kSettingsShell = "settingsShell";

} // namespace

NavigationState matchLocation(const std::string& location)
{
    const QUrl url(QString::fromStdString(location));
    NavigationState state;
    state.location = location;
    state.path = url.path().toStdString();
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        state.queryParameters.emplace_back(key.toStdString(), value.toStdString());

    const auto& path = state.path;
    const std::string authPath(AuthLoginRoute.path);
    if (path == authPath) {
        state.pages = {page("root", AuthLoginRoute.name)};
    } else if (path == authPath + "/" + std::string(AuthSignUpRoute.path)) {
        state.pages = {page("root", AuthLoginRoute.name), page("root", AuthSignUpRoute.name)};
    } else if (path == MiniRoute.path) {
        // Read also when the query is empty: the mini page cannot be built without its mode.
        state.miniParams = MiniRouteQueryParams::fromQuery(state.queryParameters);
        state.transition = animatedTransitionFor(state.miniParams->useAnimation);
        state.pages = {page("root", MiniRoute.name)};
    } else {
        std::vector<MatchedPage> inner;
        for (const auto& route : {TalkRoute, HistoryRoute, NewsRoute, TextRoute})
            if (path == route.path)
                inner = {page("desktop", route.name)};
        for (const auto& route : {SettingsAudioRoute, SettingsDeviceRoute})
            if (path == route.path)
                inner = {page("desktop", kSettingsShell), page("settings", route.name)};
        if (inner.empty())
            throw ArgumentError("No route for location " + location);
        if (!state.queryParameters.empty()) {
            state.desktopParams = DesktopRouteQueryParams::fromQuery(state.queryParameters);
            state.transition = animatedTransitionFor(state.desktopParams->useAnimation);
        }
        state.pages = {page("root", kDesktopShell)};
        state.pages.insert(state.pages.end(), inner.begin(), inner.end());
    }
    return state;
}

AppRouter::AppRouter(std::vector<std::shared_ptr<NavigatorObserver>> observers, std::string initialLocation)
    : m_rootObservers(observers)
    , m_desktopObservers(mapToProxyObservers(observers))
    , m_settingsObservers(mapToProxyObservers(observers))
{
    go(initialLocation);
}

std::vector<std::shared_ptr<NavigatorObserver>>& AppRouter::observersOf(const std::string& navigator)
{
    if (navigator == "desktop")
        return m_desktopObservers;
    if (navigator == "settings")
        return m_settingsObservers;
    return m_rootObservers;
}

void AppRouter::go(const std::string& location)
{
    NavigationState next = matchLocation(location);
    NavigationState previous = std::exchange(m_state, std::move(next));
    report(previous, m_state);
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
        std::vector<MatchedPage> before, after;
        for (const auto& p : from.pages)
            if (p.navigator == navigator)
                before.push_back(p);
        for (const auto& p : to.pages)
            if (p.navigator == navigator)
                after.push_back(p);
        if (before == after || after.empty())
            continue;
        std::size_t common = 0;
        while (common < before.size() && common < after.size() && before[common] == after[common])
            ++common;
        auto& observers = observersOf(navigator);
        for (auto& observer : observers) {
            if (common == before.size()) {
                for (std::size_t i = common; i < after.size(); ++i)
                    observer->didPush(nameOf(after[i]), i > 0 ? nameOf(after[i - 1]) : std::nullopt);
            } else if (common == after.size()) {
                for (std::size_t i = before.size(); i-- > common;)
                    observer->didPop(nameOf(before[i]), i > 0 ? nameOf(before[i - 1]) : std::nullopt);
            } else {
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
    router.go(buildLocation(routes, params));
}

} // namespace tandrel
