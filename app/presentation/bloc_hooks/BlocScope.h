#pragma once

#include "presentation/bloc_hooks/BlocFactory.h"

#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

class BlocBase;

// A node that binds declaratively: the factory (with the application's creation function) and
// holders by class name, in order. QML enables inner bindings before outer ones, so a lookup from
// below binds a scope it passes on the way up if it has not bound yet.
class BlocScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool bindsFactory READ bindsFactory WRITE setBindsFactory NOTIFY bindsFactoryChanged)
    Q_PROPERTY(QStringList blocs READ blocs WRITE setBlocs NOTIFY blocsChanged)

public:
    explicit BlocScope(QQuickItem* parent = nullptr);

    bool bindsFactory() const { return m_bindsFactory; }
    void setBindsFactory(bool value);
    QStringList blocs() const { return m_blocs; }
    void setBlocs(const QStringList& value);

    void bindFactoryIfAsked();
    void bindIfAsked();

    // The creation function that declared factories use; the root view sets the container's.
    static void setCreator(BlocCreator creator);
    static const BlocCreator& creator();

signals:
    void bindsFactoryChanged();
    void blocsChanged();

protected:
    void componentComplete() override;

private:
    bool m_bindsFactory = false;
    bool m_factoryBound = false;
    bool m_blocsBound = false;
    QStringList m_blocs;
};

// The view-side functions for QML; each takes the calling node (`this`). Plumbing failures log
// their text and become QML errors; no C++ exception reaches the engine.
class BlocHooks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BlocHooks(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void bindBlocFactory(QQuickItem* node);
    Q_INVOKABLE QObject* bindBloc(QQuickItem* node, const QString& typeName);
    Q_INVOKABLE QObject* useBloc(QQuickItem* node, const QString& typeName);
    // `select` and `watch` are bindings on the holder's field properties and on its `state`.
    Q_INVOKABLE QObject* useBlocState(QQuickItem* node, const QString& stateTypeName);
    // Effects are the holder's signals: connect to the holder this returns.
    Q_INVOKABLE QObject* useBlocEffects(QQuickItem* node, const QString& effectTypeName);

private:
    template <class F>
    QObject* guarded(F&& work);
};

} // namespace tandrel
