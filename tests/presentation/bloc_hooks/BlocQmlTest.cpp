/*
 * Loads QML trees of nested BlocScope items into a fresh engine and checks, through the items'
 * properties, which holder each hook call reaches and how state and effects flow to QML. It also
 * checks what happens when the tree goes away or no factory is bound. SetUp installs create as the
 * scope creator before any QML loads, and TearDown clears it. Engine warnings are collected, so a
 * test can assert there were none or search them for a message. Items are found by objectName, so
 * the names in the QML strings must match the ones passed to find.
 */
#include "CounterCubit.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocFactory.h"
#include "presentation/bloc_hooks/BlocScope.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

using namespace tandrel;
using tandrel::test::CounterCubit;

namespace {

// Scopes bind declaratively; the leaf's bindings run before the scopes' own completion, so
// this also checks that a lookup from below binds the scopes it passes.
const char* kTree = R"(
import QtQuick
import Tandrel.Presentation

BlocScope {
    objectName: "root"
    bindsFactory: true
    bloc: "CounterCubit"

    Item {
        id: sibling
        objectName: "sibling"
        readonly property QtObject counter: BlocHooks.useBloc(sibling, "CounterCubit")
    }
    BlocScope {
        objectName: "inner"
        bloc: "CounterCubit"
        Item {
            id: leaf
            objectName: "leaf"
            readonly property QtObject counter: BlocHooks.useBlocState(leaf, "CounterState")
            // select: the count alone; a change of another field leaves it alone
            readonly property int count: counter.count
            property int countChanges: 0
            onCountChanged: countChanges++
            // watch: the whole state
            readonly property string whole: counter.stateText
            property var received: []
            Loader {
                objectName: "listener"
                active: false
                sourceComponent: Connections {
                    target: BlocHooks.useBlocEffects(leaf, "CounterEffect")
                    function onNavigate(target) { leaf.received = leaf.received.concat([target]) }
                }
            }
        }
    }
}
)";

// Creator handed to BlocScope: only the name CounterCubit yields a holder, and every other name
// gives null.
BlocBase* create(const QString& type)
{
    return type == "CounterCubit" ? new CounterCubit : nullptr;
}

class BlocQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The creator must be set before loading, because the scopes in the tree call it while
        // they are being created.
        BlocScope::setCreator(create);
        addPresentationModule(engine);
        // Warnings go into the fixture's list, where tests check that it is empty or look for a
        // given text.
        tandrel::test::collectWarnings(engine, warnings);
    }
    // Clearing the creator keeps this test's function from reaching later tests that use
    // BlocScope.
    void TearDown() override { BlocScope::setCreator({}); }

    QQuickItem* load(const char* qml)
    {
        std::unique_ptr<QQuickItem> object;
        EXPECT_TRUE(tandrel::test::createFromQml(engine, qml, "BlocTree.qml", object));
        // Ownership passes to the caller, which wraps the pointer in its own unique_ptr.
        return object.release();
    }
    template <class T = QQuickItem>
    T* find(QObject* root, const char* name)
    {
        return root->findChild<T*>(name);
    }

    QQmlEngine engine;
    QStringList warnings;
};

// The leaf and the sibling must reach different holders: the leaf gets the inner scope's holder
// and the sibling gets the root's, since a lookup takes the nearest scope above it.
TEST_F(BlocQml, NestedScopesSelectAndEffects)
{
    std::unique_ptr<QQuickItem> root(load(kTree));
    ASSERT_TRUE(root);
    auto* leaf = find(root.get(), "leaf");
    auto* sibling = find(root.get(), "sibling");
    auto* leafCounter = qobject_cast<CounterCubit*>(leaf->property("counter").value<QObject*>());
    auto* rootCounter = qobject_cast<CounterCubit*>(sibling->property("counter").value<QObject*>());
    ASSERT_TRUE(leafCounter);
    ASSERT_TRUE(rootCounter);
    EXPECT_NE(leafCounter, rootCounter);
    // The inner holder was started exactly once, even though the leaf looked it up before the
    // scope completed.
    EXPECT_EQ(leafCounter->binds, 1);

    // Only the label changes, so count stays 0 and countChanges stays 0, while the whole-state
    // text picks up the new label.
    leafCounter->setLabel("same count");
    EXPECT_EQ(leaf->property("countChanges").toInt(), 0);
    EXPECT_EQ(leaf->property("whole").toString(), R"({"count":0,"label":"same count"})");
    // Each holder goes to 1 once. The leaf reads 1, not 2, which shows that the root's increment
    // did not reach it, and countChanges records this one real change.
    leafCounter->increment();
    rootCounter->increment();
    EXPECT_EQ(leaf->property("count").toInt(), 1);
    EXPECT_EQ(leaf->property("countChanges").toInt(), 1);

    // Nobody listens yet: this one is lost.
    leafCounter->go("/early");
    // Activating the loader creates the Connections and its effects subscription, so only /late
    // reaches received.
    find<QObject>(root.get(), "listener")->setProperty("active", true);
    leafCounter->go("/late");
    EXPECT_EQ(leaf->property("received").toStringList(), QStringList{"/late"});
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

// Deleting the root closes the holders of both scopes. The QPointers show that the holders still
// exist right after, so they can be asked whether they are closed.
TEST_F(BlocQml, RemovingTheRootClosesEveryHolder)
{
    std::unique_ptr<QQuickItem> root(load(kTree));
    ASSERT_TRUE(root);
    QPointer<CounterCubit> leafCounter =
        qobject_cast<CounterCubit*>(find(root.get(), "leaf")->property("counter").value<QObject*>());
    QPointer<CounterCubit> rootCounter =
        qobject_cast<CounterCubit*>(find(root.get(), "sibling")->property("counter").value<QObject*>());
    root.reset();
    ASSERT_TRUE(leafCounter && rootCounter);
    EXPECT_TRUE(leafCounter->isClosed());
    EXPECT_TRUE(rootCounter->isClosed());
    // A closed holder rejects a new effect with StateError.
    EXPECT_THROW(leafCounter->go("/after"), StateError);
}

// With no scope above the item, useBloc fails. The property ends up null, and the failure's text
// appears both as a QML warning and in the log.
TEST_F(BlocQml, APlumbingFailureBecomesAQmlErrorAndALogLine)
{
    tandrel::test::LogCapture log;
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tandrel.Presentation
Item {
    id: lonely
    readonly property QtObject counter: BlocHooks.useBloc(lonely, "CounterCubit")
}
)"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("counter").value<QObject*>(), nullptr);
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.join("\n").contains("Bloc Factory not bound to the current context"));
    EXPECT_TRUE(log.contains("Bloc Factory not bound to the current context"));
}

} // namespace
