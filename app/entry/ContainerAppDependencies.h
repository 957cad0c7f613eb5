#pragma once

#include "presentation/app/AppDependencies.h"

#include <memory>

namespace tandrel {

class AppDependenciesManagementDelegate;

// The root view's services, looked up in the delegate's container when the view asks for them
// (after the container is built).
class ContainerAppDependencies : public AppDependencies {
public:
    explicit ContainerAppDependencies(std::shared_ptr<AppDependenciesManagementDelegate> delegate);

    std::shared_ptr<RouterConfigurator> routerConfigurator() override;
    std::shared_ptr<AnalyticsService> analyticsService() override;
    BlocBase* createBloc(const QString& typeName) override;

private:
    std::shared_ptr<AppDependenciesManagementDelegate> m_delegate;
};

} // namespace tandrel
