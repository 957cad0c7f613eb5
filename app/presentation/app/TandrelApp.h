#pragma once

#include "presentation/app/AppDependencies.h"
#include "presentation/bloc_hooks/BlocScope.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>

namespace tandrel {

// The root view: it makes the container the factory of every screen holder, installs the router
// (first location "/talk"), starts analytics once, and carries the application-wide layers
// (AppRoot.qml lays them out). A scope that binds the factory, so screens below find it however
// QML orders their completion.
class TandrelApp : public BlocScope {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto kAnalyticsFailure = "Failed to initialize analytics init";

    explicit TandrelApp(QQuickItem* parent = nullptr);
    ~TandrelApp() override;

    // The container the root views of this application start take their services from. A new
    // one is a new application start: analytics start once more.
    static void useDependencies(std::shared_ptr<AppDependencies> dependencies);
    static std::shared_ptr<AppDependencies> dependencies();

    // The toolkit's name of the platform the application runs on ("macOS", "linux", "windows").
    static std::string targetPlatformName();
    // Sets the analytics defaults and sends the app-open event; a failure is logged, never raised.
    static QCoro::Task<void> startAnalytics(std::shared_ptr<AppDependencies> dependencies);

protected:
    void classBegin() override;
    void componentComplete() override;

private:
    std::shared_ptr<RouterConfigurator> m_router;
};

} // namespace tandrel
