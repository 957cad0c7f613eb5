#pragma once

#include "presentation/bloc_hooks/BlocFactory.h"

#include <QQuickItem>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

class BlocBase;

// A node that binds declaratively: the factory (with the application's creation function) and/or
// one holder by class name (nest scopes for more). QML enables inner bindings before outer ones,
// so a lookup from below binds a scope it passes on the way up if it has not bound yet. That is
// why both are plain literal values: QML assigns those while it creates the object, before any
// binding runs.
class BlocScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool bindsFactory READ bindsFactory WRITE setBindsFactory NOTIFY bindsFactoryChanged)
    Q_PROPERTY(QString bloc READ bloc WRITE setBloc NOTIFY blocChanged)

public:
    explicit BlocScope(QQuickItem* parent = nullptr);

    bool bindsFactory() const { return m_bindsFactory; }
    void setBindsFactory(bool value);
    QString bloc() const { return m_bloc; }
    void setBloc(const QString& value);
    // The holder this scope bound, if any.
    Q_INVOKABLE QObject* boundBloc() const;

    void bindFactoryIfAsked();
    void bindIfAsked();

    // The creation function that declared factories use; the root view sets the container's.
    static void setCreator(BlocCreator creator);
    static const BlocCreator& creator();

signals:
    void bindsFactoryChanged();
    void blocChanged();

protected:
    void componentComplete() override;
    // Makes a holder for the factory this scope binds: the process-wide creation function, unless
    // a scope knows where its holders come from (the root view: the container above it).
    virtual BlocBase* makeBloc(const QString& typeName);

private:
    bool m_bindsFactory = false;
    bool m_factoryBound = false;
    bool m_blocBound = false;
    QString m_bloc;
    QPointer<BlocBase> m_bound;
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
