/*
 * Keeps the holders bound to view nodes. Each node that binds a factory gets a BlocFactory in the
 * process-wide BlocFactoryManager, keyed by the node's address, and each bindBloc call files a new
 * holder under its own node in the nearest such factory. Lookups walk the parentItem chain upward,
 * binding any BlocScope they pass, and return the first match. Cleanup is driven by
 * QObject::destroyed: a factory node's destruction disposes every holder that factory made, and a
 * holder node's destruction removes just its own holder. Holders are closed and handed to
 * deleteLater, never deleted directly.
 */
#include "presentation/bloc_hooks/BlocFactory.h"

#include "core/log/LogService.h"
#include "presentation/bloc_hooks/BlocErrors.h"
#include "presentation/bloc_hooks/BlocScope.h"

#include <QQuickItem>

namespace tandrel {

// The item's address taken as an integer; keys are removed when their item is destroyed, since a
// later item may reuse the address.
NodeHash nodeHash(const QQuickItem* node)
{
    return reinterpret_cast<NodeHash>(node);
}

namespace {

// Closing is started, not awaited; the object goes once control is back in the loop, so work
// that resumes later finds its QPointer empty.
void closeAndRelease(BlocBase* bloc)
{
    if (!bloc)
        return;
    // A throwing close is only logged, so deleteLater still runs and the holder is released either
    // way.
    try {
        bloc->close();
    } catch (const std::exception& error) {
        LogService::e("Closing a state holder failed", errorText(error));
    }
    bloc->deleteLater();
}

} // namespace

BlocFactory::~BlocFactory()
{
    dispose();
}

BlocBase* BlocFactory::createBloc(const QString& typeName, NodeHash hash)
{
    BlocBase* bloc = m_create(typeName);
    // A creator returning null becomes BlocNotFoundException before anything is recorded.
    if (!bloc)
        throw BlocNotFoundException(typeName, hash);
    // Appends even when the node already holds this class; lookups then return the earlier one.
    m_bindings[hash].emplace_back(bloc);
    return bloc;
}

BlocBase* BlocFactory::firstAt(NodeHash hash, const std::function<bool(BlocBase*)>& matches) const
{
    auto it = m_bindings.find(hash);
    if (it == m_bindings.end())
        return nullptr;
    // Entries whose holder was already deleted are null QPointers and are skipped; the first match
    // in binding order wins.
    for (const auto& bloc : it->second)
        if (bloc && matches(bloc))
            return bloc;
    return nullptr;
}

BlocBase* BlocFactory::getBloc(const QString& typeName, NodeHash hash) const
{
    return firstAt(hash, [&](BlocBase* b) { return b->isA(typeName); });
}

BlocBase* BlocFactory::getBlocByState(const QString& stateTypeName, NodeHash hash) const
{
    return firstAt(hash, [&](BlocBase* b) { return b->stateTypeName() == stateTypeName; });
}

BlocBase* BlocFactory::getBlocWithEffects(const QString& effectTypeName, NodeHash hash) const
{
    // An empty effect name matches nothing, even a holder whose effectTypeName is empty.
    return firstAt(hash, [&](BlocBase* b) { return !effectTypeName.isEmpty() && b->effectTypeName() == effectTypeName; });
}

void BlocFactory::removeBloc(const QString& typeName, NodeHash hash)
{
    auto it = m_bindings.find(hash);
    if (it == m_bindings.end())
        throw BlocRemovalException(typeName);
    auto& list = it->second;
    for (auto bloc = list.begin(); bloc != list.end(); ++bloc) {
        if (*bloc && (*bloc)->isA(typeName)) {
            BlocBase* found = *bloc;
            list.erase(bloc);
            // Dropping the emptied entry keeps the map to nodes that still hold something.
            if (list.empty())
                m_bindings.erase(it);
            // Closed only after it has left the map, so a lookup made during close no longer finds
            // it.
            closeAndRelease(found);
            return;
        }
    }
    throw BlocRemovalException(typeName);
}

void BlocFactory::dispose()
{
    // Moving the map out first means anything that runs during the closes sees no bindings;
    // clear() makes that certain, since a moved-from std::map is only valid, not guaranteed empty.
    auto bindings = std::move(m_bindings);
    m_bindings.clear();
    for (auto& [hash, list] : bindings)
        for (auto& bloc : list)
            closeAndRelease(bloc);
}

std::size_t BlocFactory::boundCount() const
{
    std::size_t count = 0;
    // Counts list entries as they stand, including null QPointers whose holder is already deleted.
    for (const auto& [hash, list] : m_bindings)
        count += list.size();
    return count;
}

BlocFactoryManager& BlocFactoryManager::instance()
{
    static BlocFactoryManager manager;
    return manager;
}

BlocFactory* BlocFactoryManager::factoryAt(NodeHash hash) const
{
    auto it = m_factories.find(hash);
    return it == m_factories.end() ? nullptr : it->second.get();
}

BlocFactory& BlocFactoryManager::getBlocFactory(QQuickItem* node)
{
    // factoryNodeFor throws when no factory is found, so the dereference only ever sees an
    // existing factory.
    return *factoryAt(factoryNodeFor(node));
}

NodeHash BlocFactoryManager::factoryNodeFor(QQuickItem* node)
{
    // Nearest first: a node with its own factory uses it even when an ancestor has one too.
    for (QQuickItem* item = node; item; item = item->parentItem()) {
        // A scope whose declared bindings have not run yet (QML evaluates inner bindings first)
        // binds them now.
        if (auto* scope = qobject_cast<BlocScope*>(item))
            scope->bindFactoryIfAsked();
        if (hasFactory(nodeHash(item)))
            return nodeHash(item);
    }
    throw BlocFactoryNotBoundException();
}

void BlocFactoryManager::onCreate(QQuickItem* node, BlocCreator create)
{
    const NodeHash hash = nodeHash(node);
    // A second bind on the same node keeps the first factory and drops the new creator.
    if (hasFactory(hash))
        return;
    m_factories.emplace(hash, std::make_unique<BlocFactory>(std::move(create)));
    // The handler goes through instance() by hash rather than holding the factory, and onDispose
    // returns quietly for a hash already removed.
    QObject::connect(node, &QObject::destroyed, [hash] { BlocFactoryManager::instance().onDispose(hash); });
}

void BlocFactoryManager::onDispose(NodeHash hash)
{
    auto it = m_factories.find(hash);
    if (it == m_factories.end())
        return;
    // Taken out of the map before dispose, so destroyed handlers of holder nodes that fire during
    // it see factoryAt(hash) as null and return; the factory is destroyed on leaving this scope,
    // and its destructor's dispose finds nothing left.
    auto factory = std::move(it->second);
    m_factories.erase(it);
    factory->dispose();
}

void bindBlocFactory(QQuickItem* node, BlocCreator create)
{
    BlocFactoryManager::instance().onCreate(node, std::move(create));
}

BlocBase* bindBloc(QQuickItem* node, const QString& typeName, const std::function<void(BlocBase*)>& onCreated)
{
    const NodeHash hash = nodeHash(node);
    auto& manager = BlocFactoryManager::instance();
    // Resolved before creating, so a node with no factory above it throws
    // BlocFactoryNotBoundException and nothing is created.
    const NodeHash factoryHash = manager.factoryNodeFor(node);
    BlocFactory* factory = manager.factoryAt(factoryHash);
    // Filed under the calling node, not the factory's node; that is where findBloc looks from
    // below.
    BlocBase* bloc = factory->createBloc(typeName, hash);
    if (onCreated)
        onCreated(bloc);
    // A node's ancestors are gone by the time it is destroyed, so the factory is remembered. When
    // the factory went first (the root was removed), its disposal already closed the holder.
    QObject::connect(node, &QObject::destroyed, [hash, typeName, factoryHash, factory] {
        // Both hash and pointer must still match: if the factory was disposed, or another factory
        // now sits at a reused address, the removal is skipped.
        if (BlocFactoryManager::instance().factoryAt(factoryHash) != factory)
            return;
        try {
            // BlocRemovalException here, when the holder is already gone, is only logged, since a
            // destroyed handler has no caller to report to.
            factory->removeBloc(typeName, hash);
        } catch (const std::exception& error) {
            LogService::e(errorText(error));
        }
    });
    return bloc;
}

BlocBase* findBloc(QQuickItem* node, const QString& typeName, const std::function<BlocBase*(NodeHash)>& lookup)
{
    // Example: useBloc from a button inside a BlocScope whose bloc is "X": the button's node holds
    // no X, the scope binds X as the walk passes it, and the lookup at the scope finds it.
    for (QQuickItem* item = node; item; item = item->parentItem()) {
        if (auto* scope = qobject_cast<BlocScope*>(item))
            scope->bindIfAsked();
        if (auto* bloc = lookup(nodeHash(item)))
            return bloc;
    }
    // Walking past the root without a match throws, naming the starting node's hash.
    throw BlocNotFoundException(typeName, nodeHash(node));
}

BlocBase* useBloc(QQuickItem* node, const QString& typeName)
{
    // The factory is fixed from the node before the walk; holders filed in a different factory
    // above it are not seen.
    BlocFactory& factory = BlocFactoryManager::instance().getBlocFactory(node);
    return findBloc(node, typeName, [&](NodeHash hash) { return factory.getBloc(typeName, hash); });
}

BlocBase* useBlocState(QQuickItem* node, const QString& stateTypeName)
{
    BlocFactory& factory = BlocFactoryManager::instance().getBlocFactory(node);
    return findBloc(node, stateTypeName, [&](NodeHash hash) { return factory.getBlocByState(stateTypeName, hash); });
}

BlocBase* useBlocEffects(QQuickItem* node, const QString& effectTypeName)
{
    BlocFactory& factory = BlocFactoryManager::instance().getBlocFactory(node);
    return findBloc(node, effectTypeName,
                    [&](NodeHash hash) { return factory.getBlocWithEffects(effectTypeName, hash); });
}

} // namespace tandrel
