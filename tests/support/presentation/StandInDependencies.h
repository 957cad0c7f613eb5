#pragma once

#include "core/analytics/AnalyticsProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "core/di/Dependencies.h"
#include "core/di/DependenciesProviderWidget.h"
#include "core/di/ServiceContainer.h"

#include "presentation/navigation/Navigation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tandrel::test {

// What a dependency provider hands down in a test: a container the test fills with its services,
// and its own maker of screen holders by class name.
class StandInDependencies : public DependenciesManagementDelegate {
public:
    std::function<BlocBase*(const QString& className)> blocs;

    template <class T>
    void provide(std::shared_ptr<T> service)
    {
        m_container.registerSingleton<T>([service](di::ServiceContainer&) { return service; });
    }

    QCoro::Task<void> init() override { co_return; }
    QCoro::Task<void> dispose() override { co_return; }
    BlocBase* createBloc(const QString& className) override { return blocs ? blocs(className) : nullptr; }

protected:
    std::shared_ptr<void> getByKey(const di::ServiceKey& key) override { return m_container.getByKey(key); }

private:
    di::ServiceContainer m_container;
};

// What the root view takes from the container (its router over a route observer, and analytics
// over the given providers), in a stand-in delegate whose holders `makeBloc` makes.
struct RootViewServices {
    std::shared_ptr<DesktopRouteObserver> routes = std::make_shared<DesktopRouteObserver>();
    std::shared_ptr<RouterConfigurator> router =
        std::make_shared<RouterConfigurator>(std::vector<std::shared_ptr<NavigatorObserver>>{routes});
    std::shared_ptr<AnalyticsService> analytics;
    std::shared_ptr<StandInDependencies> delegate = std::make_shared<StandInDependencies>();

    RootViewServices(std::function<BlocBase*(const QString&)> makeBloc,
                     std::vector<std::shared_ptr<AnalyticsProvider>> providers = {})
        : analytics(std::make_shared<AnalyticsService>(std::move(providers)))
    {
        delegate->provide(router);
        delegate->provide(analytics);
        delegate->blocs = std::move(makeBloc);
    }
};

// Hands the delegate to the provider view named "provider" in the window, and waits until the
// application under it is built.
inline ::testing::AssertionResult provideTo(QQuickWindow& window, std::shared_ptr<DependenciesManagementDelegate> delegate)
{
    auto* provider = window.findChild<DependenciesProviderWidget*>(QStringLiteral("provider"));
    if (!provider)
        return ::testing::AssertionFailure() << "no provider view named \"provider\"";
    provider->setDelegate(std::move(delegate));
    if (!waitUntil([&] { return provider->statusText() != QStringLiteral("loading"); }))
        return ::testing::AssertionFailure() << "the provider still builds";
    if (provider->statusText() != QStringLiteral("ready"))
        return ::testing::AssertionFailure() << provider->errorText().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace tandrel::test
