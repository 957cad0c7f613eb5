#pragma once

#include "presentation/app/AppDependencies.h"
#include "presentation/bloc_hooks/BlocScope.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>

namespace tandrel {

class AnalyticsService;
class DependenciesFactory;
class RouterConfigurator;

// The root view: it makes the container the factory of every screen holder, installs the router
// (first location "/talk"), starts analytics once, and carries the application-wide layers
// (AppRoot.qml lays them out). It finds the container through the dependency provider above it,
// as soon as it is placed there, before anything inside it completes.
class TandrelApp : public BlocScope {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto kAnalyticsFailure = "Failed to initialize analytics init";

    explicit TandrelApp(QQuickItem* parent = nullptr);
    ~TandrelApp() override;

    // The toolkit's name of the platform the application runs on ("macOS", "linux", "windows").
    static std::string targetPlatformName();
    // Sets the analytics defaults and sends the app-open event; a failure is logged, never raised.
    static QCoro::Task<void> startAnalytics(std::shared_ptr<AnalyticsService> analytics,
                                            std::function<PackageInfo()> package = packageInfo);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;
    BlocBase* makeBloc(const QString& typeName) override;

private:
    // Looks the container up once the view is under a provider; false when there is none.
    bool setUp();

    DependenciesFactory* m_dependencies = nullptr;
    std::shared_ptr<RouterConfigurator> m_router;
    std::shared_ptr<AnalyticsService> m_analytics;
};

} // namespace tandrel
