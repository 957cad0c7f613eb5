#pragma once

#include "core/di/Dependencies.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>

#include <memory>
#include <optional>
#include <string>

namespace tandrel {

// Placed above the application's view; carries the delegate down the item tree.
class _InheritedDependenciesFactoryProvider : public QQuickItem {
    Q_OBJECT
public:
    explicit _InheritedDependenciesFactoryProvider(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    void setDelegate(std::shared_ptr<DependenciesManagementDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<DependenciesManagementDelegate>& delegate() const { return m_delegate; }
    // Dependants see a change only when the delegate object is a different one.
    bool updateShouldNotify(const _InheritedDependenciesFactoryProvider& old) const { return m_delegate != old.m_delegate; }

    // The delegate of the nearest provider at or above `context`; raises StateError
    // "DependencyProviderWidget not found for current context" when there is none.
    static DependenciesFactory& of(const QQuickItem* context);

private:
    std::shared_ptr<DependenciesManagementDelegate> m_delegate;
};

// The provider view's state: the running or finished build of its delegate's container.
class _DependenciesProviderWidgetState {
public:
    enum class Status { running, done, failed };
    struct Init {
        Status status = Status::running;
        std::string error;
        std::optional<std::string> stackTrace;
    };

    // Starts the delegate's init and keeps its outcome; `onDone` runs when it ends (not when a
    // newer init has taken its place).
    void _setDependencyInit(std::shared_ptr<DependenciesManagementDelegate> delegate, std::function<void()> onDone);
    const Init& dependenciesInit() const { return *_dependenciesInit; }

    std::shared_ptr<Init> _dependenciesInit = std::make_shared<Init>();
};

// Shows the loading view while the delegate builds its container, then the application under
// the provider, or the error view with the error's text.
class DependenciesProviderWidget : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QObject* delegate READ delegateHandle WRITE setDelegateHandle NOTIFY delegateChanged)
    Q_PROPERTY(QQmlComponent* application READ application WRITE setApplication NOTIFY applicationChanged)
    // Made from this module and type when no application component is given (loaded by name).
    Q_PROPERTY(QString applicationModule MEMBER m_applicationModule NOTIFY applicationChanged)
    Q_PROPERTY(QString applicationType MEMBER m_applicationType NOTIFY applicationChanged)
    Q_PROPERTY(QQmlComponent* loading MEMBER m_loading NOTIFY loadingChanged)
    Q_PROPERTY(QQmlComponent* error MEMBER m_error NOTIFY errorChanged)
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QQuickItem* view READ view NOTIFY statusChanged)

public:
    explicit DependenciesProviderWidget(QQuickItem* parent = nullptr);
    ~DependenciesProviderWidget() override;

    QObject* delegateHandle() const { return m_handle; }
    void setDelegateHandle(QObject* handle);
    void setDelegate(std::shared_ptr<DependenciesManagementDelegate> delegate);
    QQmlComponent* application() const { return m_application; }
    void setApplication(QQmlComponent* component);

    QString statusText() const;
    QString errorText() const;
    QQuickItem* view() const { return m_view; }

Q_SIGNALS:
    void delegateChanged();
    void applicationChanged();
    void loadingChanged();
    void errorChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void startInit();
    void build();
    QQuickItem* instantiate(QQmlComponent* component, QQuickItem* parent, const QVariantMap& properties);

    _DependenciesProviderWidgetState m_state;
    std::shared_ptr<DependenciesManagementDelegate> m_delegate;
    QPointer<QObject> m_handle;
    QPointer<QQmlComponent> m_application;
    QPointer<QQmlComponent> m_loading;
    QPointer<QQmlComponent> m_error;
    QQmlComponent* m_byName = nullptr;
    QString m_applicationModule;
    QString m_applicationType;
    QPointer<QQuickItem> m_view;
    bool m_complete = false;
};

// Registers the provider view as a QML type (module Tandrel.Dependencies).
void registerDependenciesTypes();

} // namespace tandrel
