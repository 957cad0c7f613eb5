/*
 * Converts between route constants, query records and location strings. buildLocation joins the
 * routes' paths and serializes the last route's record through NamedRoute::toQueryParameters and
 * the records' asMap. The fromQuery functions parse a QueryMap back into records, reading booleans
 * strictly. routeByName searches kAllRoutes linearly by name.
 */
#include "presentation/navigation/Routes.h"

#include "core/errors/AppError.h"

#include <QUrl>
#include <QUrlQuery>

namespace tandrel {

namespace {

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

// This is a linear search where the first match wins, so a duplicated key uses its first value.
// The pointer refers into query and is valid only while that map lives.
const std::string* findKey(const QueryMap& query, std::string_view key)
{
    for (const auto& [k, v] : query)
        if (k == key)
            return &v;
    return nullptr;
}

} // namespace

// The comparison is exact: "True", "1" and "yes" all throw FormatError.
bool parseQueryBool(std::string_view key, const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    throw FormatError("Query parameter " + std::string(key) + " is not a boolean: " + text);
}

QueryMap DesktopRouteQueryParams::asMap() const
{
    return {{"useAnimation", boolText(useAnimation)}, {"openDrawerMenu", boolText(openDrawerMenu)}};
}

DesktopRouteQueryParams DesktopRouteQueryParams::fromQuery(const QueryMap& query)
{
    DesktopRouteQueryParams params;
    // useAnimation is optional and keeps its default of true. openDrawerMenu below is required.
    if (const auto* text = findKey(query, "useAnimation"))
        params.useAnimation = parseQueryBool("useAnimation", *text);
    const auto* drawer = findKey(query, "openDrawerMenu");
    if (!drawer)
        throw FormatError("Query parameter openDrawerMenu is missing");
    params.openDrawerMenu = parseQueryBool("openDrawerMenu", *drawer);
    return params;
}

QueryMap MiniRouteQueryParams::asMap() const
{
    return {{"useAnimation", boolText(useAnimation)}, {"miniDisplayMode", std::string(enumName(miniDisplayMode))}};
}

MiniRouteQueryParams MiniRouteQueryParams::fromQuery(const QueryMap& query)
{
    MiniRouteQueryParams params;
    if (const auto* text = findKey(query, "useAnimation"))
        params.useAnimation = parseQueryBool("useAnimation", *text);
    const auto* mode = findKey(query, "miniDisplayMode");
    if (!mode)
        throw FormatError("Query parameter miniDisplayMode is missing");
    // Both a missing mode and an unknown name are FormatErrors, so the default regular mode is
    // never used silently here.
    auto parsed = enumFromName<MiniDisplayMode>(*mode);
    if (!parsed)
        throw FormatError("Query parameter miniDisplayMode is not a display mode: " + *mode);
    params.miniDisplayMode = *parsed;
    return params;
}

// Both the route's kind and the variant's alternative must match. TalkRoute given a
// MiniRouteQueryParams falls through to ArgumentError, as does any record on a route of kind none.
QueryMap NamedRoute::toQueryParameters(const QueryParams& params) const
{
    if (query == QueryKind::desktop)
        if (const auto* desktop = std::get_if<DesktopRouteQueryParams>(&params))
            return desktop->asMap();
    if (query == QueryKind::mini)
        if (const auto* mini = std::get_if<MiniRouteQueryParams>(&params))
            return mini->asMap();
    throw ArgumentError("Route " + std::string(name) + " does not take these query parameters");
}

// Routes are matched by name only, like operator==, and a copy of the constant is returned.
std::optional<NamedRoute> routeByName(std::string_view name)
{
    for (const auto& route : kAllRoutes)
        if (route.name == name)
            return route;
    return std::nullopt;
}

// Paths are joined in order: [AuthLoginRoute, AuthSignUpRoute] gives "/auth/signUp", and
// [TalkRoute] with no record gives "/talk".
std::string buildLocation(const std::vector<NamedRoute>& routes, const std::optional<QueryParams>& params)
{
    if (routes.empty())
        throw ArgumentError("navigate needs at least one route");
    QueryMap query;
    // The record is serialized before any path is built, so a mismatched record throws first.
    if (params)
        query = routes.back().toQueryParameters(*params);
    std::string path;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (i > 0)
            path += "/";
        path += routes[i].path;
    }
    // asMap always yields two entries, so the path comes back bare only when no record was passed.
    if (query.empty())
        return path;
    QUrlQuery urlQuery;
    for (const auto& [key, value] : query)
        urlQuery.addQueryItem(QString::fromStdString(key), QString::fromStdString(value));
    // FullyEncoded percent-encodes reserved characters in keys and values, and items keep the
    // record's key order.
    return path + "?" + urlQuery.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace tandrel
