/*
 * Implements the QML side of holder binding. BlocScope binds a factory and one holder from literal
 * properties, either at componentComplete or earlier when a lookup from a descendant passes it.
 * BlocHooks exposes the same binding and lookup functions to QML, turning C++ exceptions into log
 * lines and JavaScript errors. Both share one process-wide creator slot, start each new holder
 * with onBind, and give holders C++ ownership so the QML engine never collects them.
 */
#include "presentation/bloc_hooks/BlocScope.h"

#include "core/log/LogService.h"
#include "presentation/bloc_hooks/Bloc.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQmlInfo>

namespace tandrel {

namespace {

BlocCreator& creatorSlot()
{
    // Empty until setCreator runs; a factory that creates before then gets null and so throws
    // BlocNotFoundException.
    static BlocCreator creator;
    return creator;
}

// A holder from the process-wide creation function, when one is set.
BlocBase* createWithProcessCreator(const QString& typeName)
{
    const auto& create = creatorSlot();
    return create ? create(typeName) : nullptr;
}

void startBloc(BlocBase* bloc)
{
    // onBind is started, not awaited; its failures are its own.
    try {
        bloc->onBind();
    } catch (const std::exception& error) {
        LogService::e("Starting a state holder failed", errorText(error));
    }
}

} // namespace

BlocScope::BlocScope(QQuickItem* parent) : QQuickItem(parent) {}

void BlocScope::setBindsFactory(bool value)
{
    if (m_bindsFactory == value)
        return;
    m_bindsFactory = value;
    emit bindsFactoryChanged();
}

void BlocScope::setBloc(const QString& value)
{
    if (m_bloc == value)
        return;
    // The new name is still stored and announced, but m_blocBound keeps bindIfAsked from binding
    // again.
    if (m_blocBound)
        qmlWarning(this) << "A scope binds its holder once; the change is ignored";
    m_bloc = value;
    emit blocChanged();
}

QObject* BlocScope::boundBloc() const
{
    return m_bound;
}

void BlocScope::setCreator(BlocCreator creator)
{
    creatorSlot() = std::move(creator);
}

const BlocCreator& BlocScope::creator()
{
    return creatorSlot();
}

void BlocScope::bindFactoryIfAsked()
{
    if (!m_bindsFactory || m_factoryBound)
        return;
    // Marked before binding, so a walk that re-enters during the bind does nothing.
    m_factoryBound = true;
    // The creator holds a QPointer, so once the scope is gone it returns null instead of calling a
    // deleted object; self->makeBloc dispatches to a subclass override.
    tandrel::bindBlocFactory(this, [self = QPointer<BlocScope>(this)](const QString& typeName) -> BlocBase* {
        return self ? self->makeBloc(typeName) : nullptr;
    });
}

BlocBase* BlocScope::makeBloc(const QString& typeName)
{
    return createWithProcessCreator(typeName);
}

void BlocScope::bindIfAsked()
{
    // The factory comes first, so a scope declaring both makes its own holder from its own
    // factory: factoryNodeFor starts at this node.
    bindFactoryIfAsked();
    if (m_blocBound || m_bloc.isEmpty())
        return;
    // Set before binding, so a bind that throws is not tried again by later walks.
    m_blocBound = true;
    m_bound = tandrel::bindBloc(this, m_bloc, startBloc);
    // The factory releases holders through close and deleteLater, so the engine must not collect
    // the one held here.
    QQmlEngine::setObjectOwnership(m_bound, QQmlEngine::CppOwnership);
}

void BlocScope::componentComplete()
{
    QQuickItem::componentComplete();
    // The engine calls componentComplete, so failures end here as a log line and a QML warning.
    try {
        bindIfAsked();
    } catch (const std::exception& error) {
        LogService::e(errorText(error));
        qmlWarning(this) << errorText(error).c_str();
    }
}

template <class F>
QObject* BlocHooks::guarded(F&& work)
{
    try {
        BlocBase* bloc = work();
        if (bloc)
            QQmlEngine::setObjectOwnership(bloc, QQmlEngine::CppOwnership);
        return bloc;
    } catch (const std::exception& error) {
        const auto text = errorText(error);
        LogService::e(text);
        // Without an engine owning this singleton the error is only logged; either way the caller
        // gets null.
        if (auto* engine = qjsEngine(this))
            engine->throwError(QString::fromStdString(text));
        return nullptr;
    }
}

void BlocHooks::bindBlocFactory(QQuickItem* node)
{
    guarded([&]() -> BlocBase* {
        // The creator is read from the slot at each creation, so a later setCreator applies to
        // this factory too.
        tandrel::bindBlocFactory(node, createWithProcessCreator);
        return nullptr;
    });
}

QObject* BlocHooks::bindBloc(QQuickItem* node, const QString& typeName)
{
    return guarded([&] { return tandrel::bindBloc(node, typeName, startBloc); });
}

QObject* BlocHooks::useBloc(QQuickItem* node, const QString& typeName)
{
    return guarded([&] { return tandrel::useBloc(node, typeName); });
}

QObject* BlocHooks::useBlocState(QQuickItem* node, const QString& stateTypeName)
{
    return guarded([&] { return tandrel::useBlocState(node, stateTypeName); });
}

QObject* BlocHooks::useBlocEffects(QQuickItem* node, const QString& effectTypeName)
{
    return guarded([&] { return tandrel::useBlocEffects(node, effectTypeName); });
}

} // namespace tandrel
