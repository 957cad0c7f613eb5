/*
 * Exercises the holders and the node plumbing without QML. The first tests cover state publishing
 * and effects on a CounterCubit. The rest call bindBloc, useBloc and their relatives on a
 * QQuickItem chain whose root has the factory bound. Plumbing binds create to the root before
 * building outer, inner and leaf beneath it, so a lookup from any of them can find the factory.
 * Holders are bound to single nodes and found by walking up from the node asked. Tests that delete
 * part of the tree null the fixture pointers they invalidate, so TearDown's delete of the root
 * stays valid.
 */
#include "CounterCubit.h"

#include "presentation/bloc_hooks/BlocErrors.h"
#include "presentation/bloc_hooks/BlocFactory.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>

using namespace tandrel;
using tandrel::test::CounterCubit;
using tandrel::test::CounterEffect;
using tandrel::test::OtherCubit;

namespace {

// Factory for the Plumbing tree: it knows two names and returns null for any other.
BlocBase* create(const QString& type)
{
    if (type == "CounterCubit")
        return new CounterCubit;
    if (type == "OtherCubit")
        return new OtherCubit;
    return nullptr;
}

// Trace: increment changes count (count 1, whole 1), and emitting the same state publishes
// nothing. The first setLabel changes the label (label 1, whole 2), and the second sets the same
// value and publishes nothing.
TEST(Cubit, PublishesOnlyRealChangesAndOnlyTheFieldsThatChanged)
{
    CounterCubit cubit;
    QSignalSpy count(&cubit, &CounterCubit::countChanged);
    QSignalSpy label(&cubit, &CounterCubit::labelChanged);
    QSignalSpy whole(&cubit, &BlocBase::stateChanged);
    cubit.increment();
    cubit.emitState(cubit.state());
    cubit.setLabel("a");
    cubit.setLabel("a");
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(label.count(), 1);
    EXPECT_EQ(whole.count(), 2);
    EXPECT_EQ(cubit.stateTextQ(), R"({"count":1,"label":"a"})");
    EXPECT_EQ(cubit.stateMap().value("count").toInt(), 1);
}

// Events are drained after listen so the listener is in place before /late. Delivery may need the
// loop, so the test waits for it, then drains again so that any further delivery would show up in
// got.
TEST(Effects, AnEffectBeforeAnyListenerIsLostAndLaterOnesArrive)
{
    CounterCubit cubit;
    cubit.go("/early");
    std::vector<std::string> got;
    auto subscription = cubit.effectsStream().listen([&](const CounterEffect& e) { got.push_back(e.target); });
    tandrel::test::processEvents();
    cubit.go("/late");
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return !got.empty(); }));
    tandrel::test::processEvents();
    EXPECT_EQ(got, std::vector<std::string>{"/late"});
}

// close ends the effects before the state. After it, both effects and state changes throw
// StateError, and the navigate spy shows that no effect slipped out.
TEST(Effects, CloseEndsTheEffectsFirstAndLaterEffectsFail)
{
    CounterCubit cubit;
    QSignalSpy navigated(&cubit, &CounterCubit::navigate);
    cubit.close();
    EXPECT_TRUE(cubit.isEffectsClosed());
    EXPECT_TRUE(cubit.isClosed());
    try {
        cubit.go("/x");
        FAIL() << "emitEffect after close must fail";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Cannot use effects after calling close");
    }
    EXPECT_THROW(cubit.increment(), StateError);
    EXPECT_EQ(navigated.count(), 0);
}

class Plumbing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is bound to the root before its children exist, and lookups from any
        // descendant reach it by walking up.
        root = new QQuickItem;
        bindBlocFactory(root, create);
        outer = new QQuickItem(root);
        inner = new QQuickItem(outer);
        leaf = new QQuickItem(inner);
    }
    // The other items are QObject children of root, so this deletes the whole tree.
    void TearDown() override { delete root; }

    QQuickItem* root = nullptr;
    QQuickItem* outer = nullptr;
    QQuickItem* inner = nullptr;
    QQuickItem* leaf = nullptr;
};

// Holders bound to outer and inner are distinct. A lookup from a node that holds one returns its
// own, and a lookup from leaf returns the nearest above it, which is inner's. The effects holder
// can also be fetched from the factory by the node's hash.
TEST_F(Plumbing, TwoNodesGetTwoHoldersAndTheNearestIsFound)
{
    auto* outerBloc = bindBloc(outer, "CounterCubit");
    auto* innerBloc = bindBloc(inner, "CounterCubit");
    EXPECT_NE(outerBloc, innerBloc);
    EXPECT_EQ(useBloc(leaf, "CounterCubit"), innerBloc);
    EXPECT_EQ(useBloc(inner, "CounterCubit"), innerBloc);
    EXPECT_EQ(useBloc(outer, "CounterCubit"), outerBloc);
    EXPECT_EQ(useBlocState(leaf, "CounterState"), innerBloc);
    EXPECT_EQ(useBlocEffects(leaf, "CounterEffect"), innerBloc);
    EXPECT_EQ(BlocFactoryManager::instance().getBlocFactory(leaf).getBlocWithEffects<CounterEffect>(nodeHash(inner)),
              dynamic_cast<BaseEffector<CounterEffect>*>(innerBloc));
}

// Both holders sit on inner and share the C++ state type. OtherState reaches OtherCubit only
// because its stateTypeName differs, and CounterEffect reaches CounterCubit, the one of the two
// with effects. A fully qualified class name matches as well.
TEST_F(Plumbing, LookupsByClassAndByStateTellHoldersApart)
{
    auto* other = bindBloc(inner, "OtherCubit");
    auto* counter = bindBloc(inner, "CounterCubit");
    EXPECT_EQ(useBloc(leaf, "OtherCubit"), other);
    EXPECT_EQ(useBloc(leaf, "tandrel::test::CounterCubit"), counter);
    EXPECT_EQ(useBlocState(leaf, "OtherState"), other);
    EXPECT_EQ(useBlocEffects(leaf, "CounterEffect"), counter);
}

// The start callback runs once per bind, and since it calls onBind itself, binds reads 1.
TEST_F(Plumbing, BindingStartsTheHolderOnce)
{
    int called = 0;
    auto* bloc = bindBloc(inner, "CounterCubit", [&](BlocBase* b) {
        ++called;
        b->onBind();
    });
    EXPECT_EQ(called, 1);
    EXPECT_EQ(static_cast<CounterCubit*>(bloc)->binds, 1);
}

// Three failures, each with its own exception type and text: no factory above a loose item, no
// holder above leaf, and removing the same holder twice. The missing-holder text carries the hash
// of the node asked from.
TEST_F(Plumbing, MissingFactoryOrHolderFailsWithItsText)
{
    QQuickItem loose;
    try {
        useBloc(&loose, "CounterCubit");
        FAIL();
    } catch (const BlocFactoryNotBoundException& error) {
        EXPECT_STREQ(error.what(), "Bloc Factory not bound to the current context");
    }
    try {
        useBloc(leaf, "CounterCubit");
        FAIL();
    } catch (const BlocNotFoundException& error) {
        EXPECT_EQ(std::string(error.what()), "Could not find bloc CounterCubit for context with hash " +
                                                 std::to_string(nodeHash(leaf)) +
                                                 " Make sure you bind bloc, before using hook");
    }
    auto& factory = BlocFactoryManager::instance().getBlocFactory(leaf);
    bindBloc(inner, "CounterCubit");
    factory.removeBloc("CounterCubit", nodeHash(inner));
    try {
        factory.removeBloc("CounterCubit", nodeHash(inner));
        FAIL();
    } catch (const BlocRemovalException& error) {
        EXPECT_STREQ(error.what(), "Could not find bloc of type CounterCubit. Make sure you use bind, before removing bloc");
    }
}

// Deleting inner also deletes leaf, so both pointers are nulled. Only inner's holder closes, and
// outer's stays bound, leaving one holder in the factory.
TEST_F(Plumbing, RemovingANodeClosesItsHoldersOnly)
{
    QPointer<BlocBase> outerBloc = bindBloc(outer, "CounterCubit");
    QPointer<BlocBase> innerBloc = bindBloc(inner, "CounterCubit");
    delete inner;
    inner = leaf = nullptr;
    ASSERT_TRUE(innerBloc);
    EXPECT_TRUE(innerBloc->isClosed());
    EXPECT_FALSE(outerBloc->isClosed());
    EXPECT_EQ(BlocFactoryManager::instance().getBlocFactory(outer).boundCount(), 1u);
    // The closed holder goes once the loop runs, so late work finds its pointer empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(innerBloc.isNull());
}

// The root's hash is taken before the delete, so the test can then check that the factory entry is
// gone. Holders at every depth close, and root is nulled so that TearDown deletes nothing.
TEST_F(Plumbing, RemovingTheRootClosesEveryHolder)
{
    QPointer<BlocBase> a = bindBloc(outer, "CounterCubit");
    QPointer<BlocBase> b = bindBloc(inner, "OtherCubit");
    QPointer<BlocBase> c = bindBloc(leaf, "CounterCubit");
    const auto rootHash = nodeHash(root);
    delete root;
    root = nullptr;
    EXPECT_FALSE(BlocFactoryManager::instance().hasFactory(rootHash));
    for (const auto& bloc : {a, b, c}) {
        ASSERT_TRUE(bloc);
        EXPECT_TRUE(bloc->isClosed());
    }
}

} // namespace
