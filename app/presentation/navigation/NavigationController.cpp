/*
 * Exposes the current AppRouter to QML. The getters read fields of the router's NavigationState.
 * navigate turns route names and a QML query object into NamedRoute constants and a query record,
 * then passes them to the free navigate function. Each constructor installs a callback on the
 * router that emits changed, which QML's property bindings follow. The router keeps a single
 * callback, so the last controller built on a router is the one that hears its changes. Errors
 * from navigate and pop are caught, logged and raised in the QML engine as a JavaScript error.
 */
#include "presentation/navigation/NavigationController.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "presentation/navigation/Navigation.h"

#include <QJSEngine>

namespace tandrel {

namespace {

// A missing key gives the fallback. A present value must already be a QML boolean: the string
// "true" or the number 1 throws ArgumentError instead of being converted.
bool readBool(const QVariantMap& query, const QString& key, bool fallback)
{
    auto it = query.find(key);
    if (it == query.end())
        return fallback;
    if (it->typeId() != QMetaType::Bool)
        throw ArgumentError("Query value " + key.toStdString() + " must be a boolean");
    return it->toBool();
}

// The record is chosen by the route's QueryKind. For a desktop route only openDrawerMenu is
// required and useAnimation defaults to true, so {openDrawerMenu: true} gives
// DesktopRouteQueryParams{true, true}. A route of kind none rejects any non-empty query.
QueryParams recordFor(const NamedRoute& route, const QVariantMap& query)
{
    if (route.query == QueryKind::desktop) {
        if (!query.contains("openDrawerMenu"))
            throw ArgumentError("Query of " + std::string(route.name) + " needs openDrawerMenu");
        return DesktopRouteQueryParams{readBool(query, "useAnimation", true), readBool(query, "openDrawerMenu", false)};
    }
    if (route.query == QueryKind::mini) {
        // The mode is read by its enum name, so a value that names no MiniDisplayMode ends in the
        // ArgumentError below.
        auto mode = enumFromName<MiniDisplayMode>(query.value("miniDisplayMode").toString().toStdString());
        if (!mode)
            throw ArgumentError("Query of " + std::string(route.name) + " needs a miniDisplayMode");
        return MiniRouteQueryParams{readBool(query, "useAnimation", true), *mode};
    }
    throw ArgumentError("Route " + std::string(route.name) + " does not take query parameters");
}

} // namespace

// The configurator must be installed with setCurrent before QML creates this singleton. If it is
// not, m_router stays null: the getters return empty values and navigate and pop report a
// StateError through fail.
NavigationController::NavigationController(QObject* parent) : QObject(parent)
{
    if (auto* configurator = RouterConfigurator::current()) {
        m_router = &configurator->config();
    }
    if (m_router)
        m_router->setOnChanged([this] { emit changed(); });
}

NavigationController::NavigationController(AppRouter& router, QObject* parent) : QObject(parent), m_router(&router)
{
    m_router->setOnChanged([this] { emit changed(); });
}

// Throwing here, rather than returning null, sends a missing router into the catch blocks of
// navigate and pop.
AppRouter* NavigationController::router() const
{
    if (!m_router)
        throw StateError("No router is configured");
    return m_router;
}

QString NavigationController::location() const
{
    return m_router ? QString::fromStdString(m_router->state().location) : QString();
}

QString NavigationController::path() const
{
    return m_router ? QString::fromStdString(m_router->state().path) : QString();
}

QString NavigationController::routeName() const
{
    return m_router ? QString::fromStdString(m_router->state().routeName()) : QString();
}

double NavigationController::transitionDuration() const
{
    // Durations are held in microseconds. Dividing by 1000 gives milliseconds, so the 300000 µs
    // slide reads 300.0 and the 1 µs instant transition reads 0.001.
    return m_router ? double(m_router->state().transition.duration.count()) / 1000.0 : 0.0;
}

QString NavigationController::transitionPageKey() const
{
    return m_router ? QString::fromStdString(m_router->state().transitionPageKey) : QString();
}

bool NavigationController::openDrawerMenu() const
{
    return m_router && m_router->state().desktopParams && m_router->state().desktopParams->openDrawerMenu;
}

QString NavigationController::miniDisplayMode() const
{
    if (!m_router || !m_router->state().miniParams)
        return {};
    return QString::fromLatin1(enumName(m_router->state().miniParams->miniDisplayMode).data());
}

// Every name must match a constant in kAllRoutes, so one unknown name aborts before the location
// changes. The query belongs to the last route only. For example, (["talk"], {openDrawerMenu:
// true}) goes to "/talk?useAnimation=true&openDrawerMenu=true".
void NavigationController::navigate(const QStringList& routeNames, const QVariantMap& query)
{
    try {
        std::vector<NamedRoute> routes;
        for (const auto& name : routeNames) {
            auto route = routeByName(name.toStdString());
            if (!route)
                throw ArgumentError("No route named " + name.toStdString());
            routes.push_back(*route);
        }
        std::optional<QueryParams> params;
        // An empty query leaves params unset, and the location is then the bare path.
        if (!query.isEmpty() && !routes.empty())
            params = recordFor(routes.back(), query);
        tandrel::navigate(*router(), routes, params);
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool NavigationController::pop()
{
    try {
        // The result is false both when the router does not pop and when the call failed.
        return router()->pop();
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

// Each page becomes {key, name}. Without a router the list is empty.
QVariantList NavigationController::pagesAt(const QString& navigator) const
{
    QVariantList pages;
    if (!m_router)
        return pages;
    for (const auto& page : m_router->state().pagesOf(navigator.toStdString()))
        pages.append(QVariantMap{{QStringLiteral("key"), QString::fromStdString(page.pageKey)},
                                 {QStringLiteral("name"), QString::fromStdString(page.name)}});
    return pages;
}

// When this object belongs to no JavaScript engine, for example when it is called from C++ only,
// the error is just logged.
void NavigationController::fail(const std::exception& error)
{
    const auto text = errorText(error);
    LogService::e(text);
    if (auto* engine = qjsEngine(this))
        engine->throwError(QString::fromStdString(text));
}

} // namespace tandrel
