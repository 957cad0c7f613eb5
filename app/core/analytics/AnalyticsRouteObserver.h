#pragma once

#include <optional>
#include <string>

namespace tandrel {

class AnalyticsService;

// A route as the navigator reports it: its settings name (may be absent or empty) and the name of
// its type.
struct AnalyticsRoute {
    std::optional<std::string> name;
    std::string typeName;

    // The settings name when present and not empty, else the type name.
    std::string screenName() const;
    const std::string& screenClass() const { return typeName; }
};

// Turns the navigator's route changes into screen views and the screen events. The calls are not
// awaited: their errors go to the uncaught-error handler.
class AnalyticsRouteObserver {
public:
    explicit AnalyticsRouteObserver(AnalyticsService& analytics);

    void didPush(const AnalyticsRoute& route, const std::optional<AnalyticsRoute>& previousRoute);
    void didPop(const AnalyticsRoute& route, const std::optional<AnalyticsRoute>& previousRoute);
    void didReplace(const std::optional<AnalyticsRoute>& newRoute, const std::optional<AnalyticsRoute>& oldRoute);

private:
    void screenView(const AnalyticsRoute& route);

    AnalyticsService& analytics_;
};

} // namespace tandrel
