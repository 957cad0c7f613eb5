#pragma once

#include "core/di/ContainerSettings.h"
#include "core/di/ServiceContainer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QQuickItem;

namespace tandrel {

class BlocBase;
class Wakeup;

// Gives the registered service of a type.
class DependenciesFactory {
public:
    virtual ~DependenciesFactory() = default;

    template <class T>
    std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(getByKey(di::ServiceContainer::keyOf<T>({})));
    }
    // A new screen state holder of the named class; the caller owns it.
    virtual BlocBase* createBloc(const QString& className) = 0;

protected:
    virtual std::shared_ptr<void> getByKey(const di::ServiceKey& key) = 0;
};

class DependenciesLifecycle {
public:
    virtual ~DependenciesLifecycle() = default;
    virtual QCoro::Task<void> init() = 0;
    virtual QCoro::Task<void> dispose() = 0;
};

class DependenciesManagementDelegate : public DependenciesFactory, public DependenciesLifecycle {};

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

// A delegate as QML carries it.
class DependenciesDelegateHandle : public QObject {
    Q_OBJECT
public:
    explicit DependenciesDelegateHandle(std::shared_ptr<DependenciesManagementDelegate> delegate, QObject* parent = nullptr)
        : QObject(parent), m_delegate(std::move(delegate))
    {
    }
    const std::shared_ptr<DependenciesManagementDelegate>& delegate() const { return m_delegate; }

private:
    std::shared_ptr<DependenciesManagementDelegate> m_delegate;
};

// The delegate of the nearest provider above a view.
struct DependenciesX {
    static DependenciesFactory& dependencies(const QQuickItem* context);
};

} // namespace tandrel
