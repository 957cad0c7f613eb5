/*
 * Maps the navigator's push, pop and replace reports to screen views and screen events on
 * AnalyticsService. Each call is started with runDetached and is not awaited.
 */
#include "AnalyticsRouteObserver.h"

#include "core/analytics/AnalyticsService.h"
#include "core/async/Detached.h"

namespace tandrel {

std::string AnalyticsRoute::screenName() const
{
    // A route named "" with type HomePage gives HomePage.
    return name && !name->empty() ? *name : typeName;
}

AnalyticsRouteObserver::AnalyticsRouteObserver(AnalyticsService& analytics) : analytics_(analytics) {}

void AnalyticsRouteObserver::screenView(const AnalyticsRoute& route)
{
    runDetached(analytics_.logScreenView(route.screenClass(), route.screenName()));
}

void AnalyticsRouteObserver::didPush(const AnalyticsRoute& route, const std::optional<AnalyticsRoute>&)
{
    // On a push, the new route gets a screen view and then a screen_opened event.
    screenView(route);
    runDetached(analytics_.screenOpened(route.screenName(), route.screenClass()));
}

void AnalyticsRouteObserver::didPop(const AnalyticsRoute& route, const std::optional<AnalyticsRoute>& previousRoute)
{
    // On a pop, the popped route gets screen_closed, and the route now shown, if any, gets a
    // screen view.
    runDetached(analytics_.screenClosed(route.screenName(), route.screenClass()));
    if (previousRoute)
        screenView(*previousRoute);
}

void AnalyticsRouteObserver::didReplace(const std::optional<AnalyticsRoute>& newRoute,
                                        const std::optional<AnalyticsRoute>& oldRoute)
{
    // The navigator reports a replacement without a new route only in odd cases: nothing to show.
    if (!newRoute)
        return;
    screenView(*newRoute);
    // Without an old route, the old screen name is sent as an empty text.
    runDetached(analytics_.screenReplaced(oldRoute ? oldRoute->screenName() : std::string(), newRoute->screenName(),
                                          newRoute->screenClass()));
}

} // namespace tandrel
