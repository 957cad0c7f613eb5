#pragma once

#include "core/di/ContainerSettings.h"
#include "core/di/Dependencies.h"

#include <functional>
#include <memory>

namespace tandrel {

class Wakeup;

// The one delegate of the application: owns the service container and everything in it.
class AppDependenciesManagementDelegate : public DependenciesManagementDelegate {
public:
    using Builder = std::function<QCoro::Task<void>(di::ServiceContainer&, di::ContainerSettings)>;

    // `build` fills a fresh container; initServiceContainer by default.
    explicit AppDependenciesManagementDelegate(di::ContainerSettings settings = di::ContainerSettings::fromEnvironment(),
                                               Builder build = {});
    ~AppDependenciesManagementDelegate() override;

    // The process-wide delegate, made at first use.
    static std::shared_ptr<AppDependenciesManagementDelegate> _instance();

    // Builds the container once; later calls return at once (a call during the build waits for
    // it). A failed build keeps no container, and the error goes to the caller.
    QCoro::Task<void> init() override;
    // Empties the container, newest first; the emptied container is kept, so this delegate is
    // not built again.
    QCoro::Task<void> dispose() override;
    BlocBase* createBloc(const QString& className) override;

    bool hasContainer() const { return m_container != nullptr; }
    // For tests that watch the build.
    void setContainerObserver(std::function<void(const di::ContainerEvent&)> observer);
    di::ServiceContainer* container() const { return m_container.get(); }

protected:
    std::shared_ptr<void> getByKey(const di::ServiceKey& key) override;

private:
    di::ServiceContainer& built();

    di::ContainerSettings m_settings;
    Builder m_build;
    std::unique_ptr<di::ServiceContainer> m_container;
    std::function<void(const di::ContainerEvent&)> m_observer;
    bool m_building = false;
    std::shared_ptr<Wakeup> m_built;
};

} // namespace tandrel
