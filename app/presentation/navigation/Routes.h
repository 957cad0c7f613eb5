#pragma once

#include "presentation/window/MiniDisplayMode.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tandrel {

// A location's query in the record's key order.
using QueryMap = std::vector<std::pair<std::string, std::string>>;

struct BaseAppQueryParam {
    bool useAnimation = true;
};

struct DesktopRouteQueryParams {
    bool useAnimation = true;
    bool openDrawerMenu = false;

    QueryMap asMap() const;
    // FormatError unless "openDrawerMenu" is there and both booleans read "true" or "false".
    static DesktopRouteQueryParams fromQuery(const QueryMap& query);
    bool operator==(const DesktopRouteQueryParams&) const = default;
};

struct MiniRouteQueryParams {
    bool useAnimation = true;
    MiniDisplayMode miniDisplayMode = MiniDisplayMode::regular;

    QueryMap asMap() const;
    static MiniRouteQueryParams fromQuery(const QueryMap& query);
    bool operator==(const MiniRouteQueryParams&) const = default;
};

using QueryParams = std::variant<DesktopRouteQueryParams, MiniRouteQueryParams>;

// Which query record a route serializes, if any.
enum class QueryKind { none, desktop, mini };

// A route constant: `path` and `name`. Routes that take a query record serialize only their own.
struct NamedRoute {
    std::string_view path;
    std::string_view name;
    QueryKind query = QueryKind::none;

    bool isQueryParametersSerializer() const { return query != QueryKind::none; }
    // ArgumentError when the route takes no query or a record of another type.
    QueryMap toQueryParameters(const QueryParams& params) const;
    bool operator==(const NamedRoute& other) const { return name == other.name; }
};

// The route constants (a leading underscore before a capital is reserved in C++).
inline constexpr NamedRoute AuthLoginRoute{"/auth", "auth"};
inline constexpr NamedRoute AuthSignUpRoute{"signUp", "signUp"};
inline constexpr NamedRoute MiniRoute{"/mini", "mini", QueryKind::mini};
inline constexpr NamedRoute TalkRoute{"/talk", "talk", QueryKind::desktop};
inline constexpr NamedRoute HistoryRoute{"/history", "history"};
inline constexpr NamedRoute NewsRoute{"/news", "news"};
inline constexpr NamedRoute TextRoute{"/text", "text"};
inline constexpr NamedRoute SettingsAudioRoute{"/settings/audio", "audioSettings"};
inline constexpr NamedRoute SettingsDeviceRoute{"/settings/device", "deviceSettings"};
inline constexpr NamedRoute DebugInfoRoute{"/debugInfo", "debugInfo"};
inline constexpr NamedRoute DebugAgentTesterRoute{"/debugAgentTester", "debugAgentTester"};
inline constexpr NamedRoute DebugServerSettingsRoute{"/debugServerSettings", "debugServerSettings"};

inline constexpr std::array kAllRoutes{AuthLoginRoute,     AuthSignUpRoute, MiniRoute,          TalkRoute,
                                       HistoryRoute,       NewsRoute,       TextRoute,          SettingsAudioRoute,
                                       SettingsDeviceRoute, DebugInfoRoute, DebugAgentTesterRoute,
                                       DebugServerSettingsRoute};

std::optional<NamedRoute> routeByName(std::string_view name);

// The location `navigate` goes to: the routes' paths joined with "/", and the query only when
// there is one (keys in the record's order, standard URI encoding).
std::string buildLocation(const std::vector<NamedRoute>& routes, const std::optional<QueryParams>& params);

// Reads "true"/"false" exactly; FormatError otherwise.
bool parseQueryBool(std::string_view key, const std::string& text);

} // namespace tandrel
