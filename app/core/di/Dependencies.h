#pragma once

#include "core/di/ServiceContainer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class QQuickItem;

namespace tandrel {

class BlocBase;

// The delegate interfaces, the provider view and the lookup from a view: the small package the
// application's root view and its screens reach the container through.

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
