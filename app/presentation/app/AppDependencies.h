#pragma once

#include <QString>

#include <memory>
#include <string>

namespace tandrel {

class AnalyticsService;
class BlocBase;
class RouterConfigurator;

// The application's version as the package carries it.
struct PackageInfo {
    std::string version;
    std::string buildNumber;
};

// What the root view takes from the service container. The container implements it; tests give
// their own.
class AppDependencies {
public:
    virtual ~AppDependencies() = default;

    virtual std::shared_ptr<RouterConfigurator> routerConfigurator() = 0;
    virtual std::shared_ptr<AnalyticsService> analyticsService() = 0;
    // A new screen state holder of the named class (the container's factory registration of it),
    // or nullptr when there is none.
    virtual BlocBase* createBloc(const QString& typeName) = 0;
    // The application's version and build number; raises when they cannot be read.
    virtual PackageInfo packageInfo();
};

} // namespace tandrel
