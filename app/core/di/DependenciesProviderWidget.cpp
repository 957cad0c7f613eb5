/*
 * Runs the provider view through its delegate's container build. Setting a delegate, or completing
 * the component, starts the delegate's init in the background. The state keeps a shared Init
 * record that the init coroutine fills in as done or failed. A call to build then replaces the
 * shown child with the loading view, the application under a fresh provider item, or the error
 * view. Screens below find the delegate by walking parent items up to the nearest provider that
 * carries one. A delegate that is replaced, or still held when the view is destroyed, is disposed
 * in the background without waiting.
 */
#include "core/di/DependenciesProviderWidget.h"

#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace tandrel {

// The walk starts at the given item itself, so a provider passed as the context finds its own
// delegate. A provider item whose delegate is null is passed over and the search goes on above it.
// Reaching the root without a match throws.
DependenciesFactory& _InheritedDependenciesFactoryProvider::of(const QQuickItem* context)
{
    for (const QQuickItem* item = context; item != nullptr; item = item->parentItem()) {
        if (const auto* provider = qobject_cast<const _InheritedDependenciesFactoryProvider*>(item);
            provider != nullptr && provider->delegate())
            return *provider->delegate();
    }
    throw StateError("DependencyProviderWidget not found for current context");
}

namespace {
// Takes the delegate and the record by shared pointer, so both stay alive even if the provider
// view is destroyed while the init is suspended. Every exception is caught here, so none escapes
// the detached task. Anything that is not a std::exception is recorded as "Unknown error".
QCoro::Task<void> runInit(std::shared_ptr<DependenciesManagementDelegate> delegate,
                          std::shared_ptr<_DependenciesProviderWidgetState::Init> into, std::function<void()> onDone)
{
    using Status = _DependenciesProviderWidgetState::Status;
    try {
        co_await delegate->init();
        into->status = Status::done;
    } catch (const std::exception& error) {
        into->status = Status::failed;
        into->error = errorText(error);
        into->stackTrace = currentStackTrace();
    } catch (...) {
        into->status = Status::failed;
        into->error = "Unknown error";
        into->stackTrace = currentStackTrace();
    }
    // Called only after the record holds its final status, so the rebuild it triggers reads done
    // or failed, never running.
    onDone();
}
} // namespace

// Replacing the record makes dependenciesInit report running from this point until the new init
// writes its outcome.
void _DependenciesProviderWidgetState::_setDependencyInit(std::shared_ptr<DependenciesManagementDelegate> delegate,
                                                          std::function<void()> onDone)
{
    // Stored before the first build; an older init that ends later reports into its own record.
    _dependenciesInit = std::make_shared<Init>();
    auto current = _dependenciesInit;
    std::weak_ptr<Init> watched = current;
    auto done = [watched, current = current.get(), onDone = std::move(onDone)]() {
        const auto alive = watched.lock();
        if (alive && alive.get() == current)
            onDone();
    };
    // The task starts without being awaited. If the init finishes without suspending, the callback
    // has already rebuilt the view before this returns. Callers detect that case because the
    // status is no longer running.
    runDetached(runInit(std::move(delegate), std::move(current), std::move(done)));
}

DependenciesProviderWidget::DependenciesProviderWidget(QQuickItem* parent) : QQuickItem(parent) {}

// A late init does not touch the destroyed view: it writes into its own record, and startInit's
// callback holds only a QPointer to the view.
DependenciesProviderWidget::~DependenciesProviderWidget()
{
    // Removed from the tree: empty the container in the background, nobody waits.
    if (m_delegate)
        runDetached(m_delegate->dispose());
}

// The raw handle is kept for the property read-back even when it is not a
// DependenciesDelegateHandle. In that case the delegate becomes null, which disposes the previous
// one.
void DependenciesProviderWidget::setDelegateHandle(QObject* handle)
{
    auto* typed = qobject_cast<DependenciesDelegateHandle*>(handle);
    m_handle = handle;
    setDelegate(typed != nullptr ? typed->delegate() : nullptr);
}

void DependenciesProviderWidget::setDelegate(std::shared_ptr<DependenciesManagementDelegate> delegate)
{
    // Setting the same delegate object again is a no-op, so rebinding the same handle neither
    // disposes nor restarts the container.
    if (delegate == m_delegate)
        return;
    // The old delegate is moved out before disposal starts, so m_delegate never refers to a
    // delegate that is being disposed.
    auto old = std::move(m_delegate);
    m_delegate = std::move(delegate);
    if (old)
        runDetached(old->dispose());
    Q_EMIT delegateChanged();
    // Before componentComplete only the delegate is stored; componentComplete starts its init once
    // all QML properties are assigned.
    if (!m_complete)
        return;
    // With no delegate, a fresh record stays in the running state, so the view shows loading and
    // statusText reads "loading" until a delegate arrives.
    if (m_delegate)
        startInit();
    else
        m_state._dependenciesInit = std::make_shared<_DependenciesProviderWidgetState::Init>();
    // An init that ended at once has already shown its view.
    if (m_state.dependenciesInit().status == _DependenciesProviderWidgetState::Status::running)
        build();
}

// The callback holds a QPointer, so an init that ends after this view is gone does not call build
// on a destroyed object.
void DependenciesProviderWidget::startInit()
{
    QPointer<DependenciesProviderWidget> self(this);
    m_state._setDependencyInit(m_delegate, [self] {
        if (self)
            self->build();
    });
}

// A new component is only used at the next build; the view shown now is not rebuilt.
void DependenciesProviderWidget::setApplication(QQmlComponent* component)
{
    m_application = component;
    Q_EMIT applicationChanged();
}

// The base implementation runs first, then the completion flag is set. From here on, setDelegate
// starts inits itself.
void DependenciesProviderWidget::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    if (m_delegate)
        startInit();
    if (m_state.dependenciesInit().status == _DependenciesProviderWidgetState::Status::running)
        build();
}

QString DependenciesProviderWidget::statusText() const
{
    // A view still building, or without a delegate, shows the loading view.
    switch (m_state.dependenciesInit().status) {
    case _DependenciesProviderWidgetState::Status::done:
        return QStringLiteral("ready");
    case _DependenciesProviderWidgetState::Status::failed:
        return QStringLiteral("failed");
    default:
        return QStringLiteral("loading");
    }
}

// Empty unless the current init failed; a delegate change installs a fresh record with no error.
QString DependenciesProviderWidget::errorText() const
{
    return QString::fromStdString(m_state.dependenciesInit().error);
}

// Returns null for a null component without logging. A component that is not ready, or that does
// not yield a QQuickItem, is logged and also gives null.
QQuickItem* DependenciesProviderWidget::instantiate(QQmlComponent* component, QQuickItem* parent,
                                                    const QVariantMap& properties)
{
    if (component == nullptr)
        return nullptr;
    // Qt 6.4 crashes when asked to create from a component in error.
    if (!component->isReady()) {
        LogService::e("Failed to create a view", component->errorString().toStdString());
        return nullptr;
    }
    // The provider's own context comes first, so the view resolves names from where the provider
    // was declared. The component's own context is the fallback.
    QQmlContext* context = QQmlEngine::contextForObject(this);
    if (context == nullptr)
        context = qmlContext(component);
    // Placed under its parent before its bindings run and it completes: the view and everything
    // in it find the provider above them from the start.
    QObject* made = component->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (item == nullptr) {
        // An object begun with beginCreate is finished before it is deleted.
        if (made != nullptr)
            component->completeCreate();
        delete made;
        LogService::e("Failed to create a view", component->errorString().toStdString());
        return nullptr;
    }
    // C++ ownership keeps the QML engine's garbage collector from deleting the view. Its lifetime
    // follows its QObject parent and build's deleteLater.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(parent);
    // The QObject parent as well as the visual parent, so the view is deleted together with the
    // item it sits under.
    item->setParent(parent);
    // Initial properties are set before completeCreate, so the error view's bindings see errorText
    // from their first evaluation.
    if (!properties.isEmpty())
        component->setInitialProperties(item, properties);
    component->completeCreate();
    return item;
}

void DependenciesProviderWidget::build()
{
    const auto& init = m_state.dependenciesInit();
    // The previous view is detached from the scene at once but deleted later, so it disappears
    // before the new one is created.
    if (m_view) {
        m_view->setParentItem(nullptr);
        m_view->deleteLater();
        m_view = nullptr;
    }
    QQuickItem* view = nullptr;
    switch (init.status) {
    case _DependenciesProviderWidgetState::Status::done: {
        // Each successful build makes a new provider carrying the current delegate. The
        // application is created under it, so DependenciesX lookups from any screen inside reach
        // this delegate.
        auto* provider = new _InheritedDependenciesFactoryProvider(this);
        provider->setDelegate(m_delegate);
        provider->setSize(size());
        QQmlComponent* application = m_application;
        // Loading by name applies only when no application component is set and a type name is
        // given. The component is made once and reused by later builds. With module "App" and type
        // "Main", the source is "import App" followed by "Main { anchors.fill: parent }".
        if (application == nullptr && !m_applicationType.isEmpty()) {
            if (m_byName == nullptr) {
                // Loaded by name, so this library does not depend on the module that defines it.
                QQmlEngine* engine = qmlEngine(this);
                m_byName = new QQmlComponent(engine, this);
                const QString source =
                    QStringLiteral("import %1\n%2 { anchors.fill: parent }\n").arg(m_applicationModule, m_applicationType);
                m_byName->setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/Tandrel/entry/ApplicationByName.qml")));
            }
            application = m_byName;
        }
        // If the application cannot be created, the provider is still shown as the view, empty,
        // while the status reads ready.
        if (QQuickItem* app = instantiate(application, provider, {})) {
            app->setSize(provider->size());
            // The application is the connection context, so these size links go away when it is
            // destroyed.
            connect(provider, &QQuickItem::widthChanged, app, [provider, app] { app->setWidth(provider->width()); });
            connect(provider, &QQuickItem::heightChanged, app, [provider, app] { app->setHeight(provider->height()); });
        }
        view = provider;
        break;
    }
    case _DependenciesProviderWidgetState::Status::failed:
        // Logged on every build in the failed state, together with the captured stack trace when
        // one was recorded.
        LogService::e("Error while DI construction", init.error, init.stackTrace);
        view = instantiate(m_error, this, {{QStringLiteral("errorText"), QString::fromStdString(init.error)}});
        break;
    case _DependenciesProviderWidgetState::Status::running:
        view = instantiate(m_loading, this, {});
        break;
    }
    // The new view takes this item's size and follows it. Connections tied to the view end when
    // the view is deleted.
    if (view != nullptr) {
        view->setSize(size());
        connect(this, &QQuickItem::widthChanged, view, [this, view] { view->setWidth(width()); });
        connect(this, &QQuickItem::heightChanged, view, [this, view] { view->setHeight(height()); });
    }
    m_view = view;
    // Emitted after every build; the status, errorText and view properties all notify through it.
    Q_EMIT statusChanged();
}

void registerDependenciesTypes()
{
    qmlRegisterType<DependenciesProviderWidget>("Tandrel.Dependencies", 1, 0, "DependenciesProviderWidget");
}

DependenciesFactory& DependenciesX::dependencies(const QQuickItem* context)
{
    return _InheritedDependenciesFactoryProvider::of(context);
}

} // namespace tandrel
