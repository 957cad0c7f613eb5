#pragma once

#include "presentation/bloc_hooks/Bloc.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QQuickItem;

namespace tandrel {

// Makes a new holder of the named class; the root view hands in the container's resolve.
using BlocCreator = std::function<BlocBase*(const QString& typeName)>;
using NodeHash = std::uintptr_t;

NodeHash nodeHash(const QQuickItem* node);

// The holders bound at each node, in binding order, and the function that makes them.
class BlocFactory {
public:
    explicit BlocFactory(BlocCreator create) : m_create(std::move(create)) {}
    ~BlocFactory();

    BlocBase* createBloc(const QString& typeName, NodeHash hash);
    BlocBase* getBloc(const QString& typeName, NodeHash hash) const;
    BlocBase* getBlocByState(const QString& stateTypeName, NodeHash hash) const;
    BlocBase* getBlocWithEffects(const QString& effectTypeName, NodeHash hash) const;
    template <class B>
    B* getBloc(NodeHash hash) const
    {
        return dynamic_cast<B*>(firstAt(hash, [](BlocBase* b) { return dynamic_cast<B*>(b) != nullptr; }));
    }
    template <class E>
    BaseEffector<E>* getBlocWithEffects(NodeHash hash) const
    {
        return dynamic_cast<BaseEffector<E>*>(
            firstAt(hash, [](BlocBase* b) { return dynamic_cast<BaseEffector<E>*>(b) != nullptr; }));
    }
    // Closes and drops the first holder of the class bound at the node; BlocRemovalException when
    // there is none.
    void removeBloc(const QString& typeName, NodeHash hash);
    // Closes every holder still bound and forgets them.
    void dispose();

    std::size_t boundCount() const;

private:
    BlocBase* firstAt(NodeHash hash, const std::function<bool(BlocBase*)>& matches) const;

    BlocCreator m_create;
    std::map<NodeHash, std::vector<QPointer<BlocBase>>> m_bindings;
};

// The process-wide registry of factories by node.
class BlocFactoryManager {
public:
    static BlocFactoryManager& instance();

    // The factory of the node or of its nearest ancestor that has one.
    BlocFactory& getBlocFactory(QQuickItem* node);
    // The node that holds that factory; BlocFactoryNotBoundException when none does.
    NodeHash factoryNodeFor(QQuickItem* node);
    bool hasFactory(NodeHash hash) const { return m_factories.count(hash) != 0; }
    BlocFactory* factoryAt(NodeHash hash) const;
    void onCreate(QQuickItem* node, BlocCreator create);
    void onDispose(NodeHash hash);

private:
    std::map<NodeHash, std::unique_ptr<BlocFactory>> m_factories;
};

// The view-side functions. A node is a QQuickItem; its ancestors are its parentItem chain; its
// removal is its destruction.
void bindBlocFactory(QQuickItem* node, BlocCreator create);
BlocBase* bindBloc(QQuickItem* node, const QString& typeName, const std::function<void(BlocBase*)>& onCreated = {});
BlocBase* useBloc(QQuickItem* node, const QString& typeName);
BlocBase* useBlocState(QQuickItem* node, const QString& stateTypeName);
BlocBase* useBlocEffects(QQuickItem* node, const QString& effectTypeName);
BlocBase* findBloc(QQuickItem* node, const QString& typeName, const std::function<BlocBase*(NodeHash)>& lookup);

} // namespace tandrel
