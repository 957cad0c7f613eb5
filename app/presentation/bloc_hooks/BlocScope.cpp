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
    static BlocCreator creator;
    return creator;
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

void BlocScope::setBlocs(const QStringList& value)
{
    if (m_blocs == value)
        return;
    m_blocs = value;
    emit blocsChanged();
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
    m_factoryBound = true;
    tandrel::bindBlocFactory(this, [](const QString& typeName) -> BlocBase* {
        const auto& create = creatorSlot();
        return create ? create(typeName) : nullptr;
    });
}

void BlocScope::bindIfAsked()
{
    bindFactoryIfAsked();
    if (m_blocsBound)
        return;
    m_blocsBound = true;
    for (const auto& typeName : std::as_const(m_blocs))
        tandrel::bindBloc(this, typeName, startBloc);
}

void BlocScope::componentComplete()
{
    QQuickItem::componentComplete();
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
        if (auto* engine = qjsEngine(this))
            engine->throwError(QString::fromStdString(text));
        return nullptr;
    }
}

void BlocHooks::bindBlocFactory(QQuickItem* node)
{
    guarded([&]() -> BlocBase* {
        tandrel::bindBlocFactory(node, [](const QString& typeName) -> BlocBase* {
            const auto& create = creatorSlot();
            return create ? create(typeName) : nullptr;
        });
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
