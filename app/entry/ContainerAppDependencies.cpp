/*
 * Serves the root view's router, analytics and screen holders by asking the shared delegate on
 * every call; nothing is cached, so the delegate's container must be built before the view asks.
 */
#include "entry/ContainerAppDependencies.h"

#include "core/analytics/AnalyticsService.h"
#include "entry/AppDependenciesManagementDelegate.h"
#include "presentation/navigation/Navigation.h"

namespace tandrel {

ContainerAppDependencies::ContainerAppDependencies(std::shared_ptr<AppDependenciesManagementDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

std::shared_ptr<RouterConfigurator> ContainerAppDependencies::routerConfigurator()
{
    // Resolved by type through the delegate's getByKey on each call.
    return m_delegate->get<RouterConfigurator>();
}

std::shared_ptr<AnalyticsService> ContainerAppDependencies::analyticsService()
{
    return m_delegate->get<AnalyticsService>();
}

BlocBase* ContainerAppDependencies::createBloc(const QString& typeName)
{
    return m_delegate->createBloc(typeName);
}

} // namespace tandrel
