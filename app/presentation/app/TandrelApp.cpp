#include "presentation/app/TandrelApp.h"

#include "core/analytics/AnalyticsService.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/navigation/Navigation.h"

#include <QCoreApplication>
#include <QQmlInfo>
#include <QTimer>

namespace tandrel {

namespace {

struct AppStart {
    std::shared_ptr<AppDependencies> dependencies;
    bool analyticsStarted = false;
};

AppStart& appStart()
{
    static AppStart start;
    return start;
}

} // namespace

PackageInfo AppDependencies::packageInfo()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw StateError("The application has no version");
    return {version.toStdString(), QCoreApplication::instance()->property("buildNumber").toString().toStdString()};
}

TandrelApp::TandrelApp(QQuickItem* parent) : BlocScope(parent)
{
    setBindsFactory(true);
}

TandrelApp::~TandrelApp()
{
    if (RouterConfigurator::current() == m_router.get())
        RouterConfigurator::setCurrent(nullptr);
}

void TandrelApp::useDependencies(std::shared_ptr<AppDependencies> dependencies)
{
    appStart() = AppStart{std::move(dependencies), false};
}

std::shared_ptr<AppDependencies> TandrelApp::dependencies()
{
    return appStart().dependencies;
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

void TandrelApp::classBegin()
{
    BlocScope::classBegin();
    auto dependencies = appStart().dependencies;
    if (!dependencies) {
        LogService::e("Dependency factory not initialized. Call init first.");
        qmlWarning(this) << "Dependency factory not initialized. Call init first.";
        return;
    }
    // Before any child completes: screens below bind their holders through this factory.
    BlocScope::setCreator([dependencies](const QString& typeName) { return dependencies->createBloc(typeName); });
    try {
        m_router = dependencies->routerConfigurator();
        RouterConfigurator::setCurrent(m_router.get());
        if (m_router)
            m_router->config();
    } catch (const std::exception& error) {
        LogService::e("The router could not be set up", errorText(error));
        qmlWarning(this) << "The router could not be set up";
    }
}

void TandrelApp::componentComplete()
{
    BlocScope::componentComplete();
    auto& start = appStart();
    if (!start.dependencies || start.analyticsStarted)
        return;
    start.analyticsStarted = true;
    // Its own turn of the loop: the first frame does not wait for analytics.
    QTimer::singleShot(0, [dependencies = start.dependencies] { runDetached(startAnalytics(dependencies)); });
}

QCoro::Task<void> TandrelApp::startAnalytics(std::shared_ptr<AppDependencies> dependencies)
{
    try {
        const PackageInfo package = dependencies->packageInfo();
        auto analytics = dependencies->analyticsService();
        if (!analytics)
            throw StateError("No analytics service");
        Json defaults = Json::object();
        defaults["app_version"] = package.version;
        defaults["build_number"] = package.buildNumber;
        defaults["platform"] = targetPlatformName();
        co_await analytics->setDefaultParameters(defaults);
        co_await analytics->logAppOpen();
    } catch (const std::exception& error) {
        LogService::e(kAnalyticsFailure, errorText(error));
    }
}

} // namespace tandrel
