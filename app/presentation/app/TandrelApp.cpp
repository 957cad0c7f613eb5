/*
 * The root view takes its dependency factory from the provider above it as soon as it has a
 * parent, and retries when it completes or is asked for a holder. setUp keeps the first factory it
 * finds, so later calls do nothing. A failure to set up the router is only logged. Analytics start
 * once for each service instance, on a later turn of the loop.
 */
#include "presentation/app/TandrelApp.h"

#include "core/analytics/AnalyticsService.h"
#include "core/async/Detached.h"
#include "core/di/Dependencies.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/navigation/Navigation.h"

#include <QCoreApplication>
#include <QQmlInfo>
#include <QTimer>

namespace tandrel {

namespace {

// The analytics service whose application start was sent: a root view built again over the
// same container is the same start; a new container is a new one.
std::weak_ptr<AnalyticsService>& startedAnalytics()
{
    // Weak, so remembering the last started service does not keep a disposed container's service
    // alive.
    static std::weak_ptr<AnalyticsService> started;
    return started;
}

} // namespace

PackageInfo packageInfo()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw StateError("The application has no version");
    // The build number is a dynamic property of the application object; when it was never set, it
    // reads as an empty string.
    return {version.toStdString(), QCoreApplication::instance()->property("buildNumber").toString().toStdString()};
}

TandrelApp::TandrelApp(QQuickItem* parent) : BlocScope(parent)
{
    setBindsFactory(true);
}

TandrelApp::~TandrelApp()
{
    // Clears the global router only while it is still this view's, so a newer view's router stays
    // installed.
    if (m_router && RouterConfigurator::current() == m_router.get())
        RouterConfigurator::setCurrent(nullptr);
}

std::string TandrelApp::targetPlatformName()
{
#if defined(Q_OS_MACOS)
    return "macOS";
#elif defined(Q_OS_WIN)
    return "windows";
#else
    return "linux";
#endif
}

bool TandrelApp::setUp()
{
    if (m_dependencies)
        return true;
    try {
        // Throws StateError when no provider is above the view yet, for example before it has a
        // parent.
        m_dependencies = &DependenciesX::dependencies(this);
    } catch (const StateError&) {
        return false; // not under a provider (yet)
    }
    try {
        m_analytics = m_dependencies->get<AnalyticsService>();
        m_router = m_dependencies->get<RouterConfigurator>();
        // The router QML's navigation drives, installed before any page asks for it.
        RouterConfigurator::setCurrent(m_router.get());
        m_router->config();
    } catch (const std::exception& error) {
        // The factory was found, so setUp still reports success and is not tried again; only the
        // router is missing.
        LogService::e("The router could not be set up", errorText(error));
        qmlWarning(this) << "The router could not be set up";
    }
    return true;
}

void TandrelApp::itemChange(ItemChange change, const ItemChangeData& value)
{
    BlocScope::itemChange(change, value);
    // Runs once the view is placed, before its children complete, so holders they ask for can
    // already be made.
    if (change == ItemParentHasChanged && value.item)
        setUp();
}

BlocBase* TandrelApp::makeBloc(const QString& typeName)
{
    // Children may ask for holders before componentComplete, so the lookup is tried here too;
    // without a provider no holder is made.
    if (!setUp())
        throw StateError("DependencyProviderWidget not found for current context");
    return m_dependencies->createBloc(typeName);
}

void TandrelApp::componentComplete()
{
    if (!setUp()) {
        LogService::e("DependencyProviderWidget not found for current context");
        qmlWarning(this) << "DependencyProviderWidget not found for current context";
    }
    BlocScope::componentComplete();
    auto analytics = m_analytics;
    // Skipped when there is no analytics service, or when a view rebuilt over the same container
    // completes again.
    if (!analytics || startedAnalytics().lock() == analytics)
        return;
    // Marked before the start runs, so a second completion in the same turn does not start it
    // twice.
    startedAnalytics() = analytics;
    // Its own turn of the loop: the first frame does not wait for analytics.
    QTimer::singleShot(0, [analytics] { runDetached(startAnalytics(analytics)); });
}

QCoro::Task<void> TandrelApp::startAnalytics(std::shared_ptr<AnalyticsService> analytics,
                                             std::function<PackageInfo()> package)
{
    try {
        // Read first: a missing version is logged like any other analytics failure and sends
        // nothing.
        const PackageInfo info = package();
        if (!analytics)
            throw StateError("No analytics service");
        Json defaults = Json::object();
        defaults["app_version"] = info.version;
        defaults["build_number"] = info.buildNumber;
        defaults["platform"] = targetPlatformName();
        co_await analytics->setDefaultParameters(defaults);
        co_await analytics->logAppOpen();
    } catch (const std::exception& error) {
        LogService::e(kAnalyticsFailure, errorText(error));
    }
}

} // namespace tandrel
