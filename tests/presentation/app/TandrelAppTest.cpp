/*
 * Checks the real root view's start-up inside a real dependency provider. RecordingAnalytics
 * counts app-open calls and keeps each set of default parameters, and it can be made to throw.
 * TestDependencies creates the agent cubit and a fresh DesktopWindowManagerCubit on each request
 * and records each one. RootViewTest builds kRoot in a new engine, hands the container to the
 * window and waits until the window is exposed. The tests cover four things: a rebuild does not
 * start analytics again; screens receive the window-mode cubit through BlocHooks.useBloc; and an
 * analytics failure is logged once while the app still opens at /talk.
 */
#include "presentation/window/WindowFakes.h"
#include "presentation/talk/TalkFakes.h"

#include "core/analytics/AnalyticsProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "presentation/PresentationModule.h"
#include "presentation/app/TandrelApp.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"
#include "presentation/window/DesktopWindowManagerCubit.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"
#include "support/presentation/StandInDependencies.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

class RecordingAnalytics : public AnalyticsProvider {
public:
    int appOpens = 0;
    std::vector<Json> defaults;
    // When set, setDefaultParameters throws before recording anything.
    bool fail = false;

    QCoro::Task<void> logEvent(std::string, Json) override { co_return; }
    QCoro::Task<void> logScreenView(std::string, std::string) override { co_return; }
    QCoro::Task<void> logLogin(std::string) override { co_return; }
    QCoro::Task<void> logSignUp(std::string) override { co_return; }
    QCoro::Task<void> logAppOpen() override
    {
        ++appOpens;
        co_return;
    }
    QCoro::Task<void> setUserId(std::optional<std::string>) override { co_return; }
    QCoro::Task<void> setDefaultParameters(Json parameters) override
    {
        // Nothing is recorded on this path, and the failure test expects that no app open is
        // logged afterwards.
        if (fail)
            throw StateError("analytics is down");
        defaults.push_back(parameters);
        co_return;
    }
};

// What the container holds for the root view, handed down by a real dependency provider.
class TestDependencies {
public:
    std::shared_ptr<RecordingAnalytics> provider = std::make_shared<RecordingAnalytics>();
    // QPointer lets a test see when a created cubit has been destroyed along with its root.
    std::vector<QPointer<BlocBase>> created;
    AgentFakes agent;
    // The provider is passed in a list as the services' analytics providers, so the tests see
    // every call the root view makes.
    RootViewServices services{[this](const QString& typeName) { return createBloc(typeName); }, {provider}};
    std::shared_ptr<DesktopRouteObserver>& routes = services.routes;
    std::shared_ptr<StandInDependencies>& delegate = services.delegate;

    BlocBase* createBloc(const QString& typeName)
    {
        if (typeName == "YoxAgentCubit")
            return agent.makeCubit();
        // Every other type name gives nullptr.
        if (typeName != "DesktopWindowManagerCubit")
            return nullptr;
        // Each request gets a new cubit over new fakes; only routes is shared between cubits.
        auto* cubit = new DesktopWindowManagerCubit(std::make_shared<FakeWindowManagerRepository>(),
                                                    std::make_shared<PreventFromResizeClickController>(),
                                                    std::make_shared<FakeAgentIntegration>(),
                                                    std::make_shared<FakeAuthRepository>(), routes);
        created.emplace_back(cubit);
        return cubit;
    }
};

// The real provider view, as the main window has it, around the real root view.
const char* kRoot = R"(
import QtQuick
import Tandrel.Dependencies
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    DependenciesProviderWidget {
        objectName: "provider"
        anchors.fill: parent
        application: Component {
            AppRoot {
                objectName: "app"
                pages: ({ desktopShell: probe, auth: probe })
            }
        }
    }
    Component {
        id: probe
        Item {
            objectName: "probe"
            anchors.fill: parent
            property QtObject windowModes: BlocHooks.useBloc(this, "DesktopWindowManagerCubit")
        }
    }
}
)";

class RootViewTest : public ::testing::Test {
protected:
    // The version and build number are set so that the default parameters sent to analytics carry
    // known values.
    void SetUp() override
    {
        registerDependenciesTypes();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        qApp->setProperty("buildNumber", QStringLiteral("45"));
    }
    void TearDown() override
    {
        // The window goes before the engine that created its items, and processEvents runs the
        // deletions that follow. The version and property are then cleared so that later tests do
        // not inherit them.
        window.reset();
        engine.reset();
        processEvents();
        QCoreApplication::setApplicationVersion(QString());
        qApp->setProperty("buildNumber", QVariant());
    }

    void build()
    {
        // Dropping the old window before replacing the engine repeats the teardown order, while
        // the same dependencies object is kept across builds.
        window.reset();
        engine = std::make_unique<QQmlEngine>();
        addPresentationModule(*engine);
        ASSERT_TRUE(createFromQml(*engine, kRoot, "RootView.qml", window));
        ASSERT_TRUE(provideTo(*window, dependencies->delegate));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QQuickItem* probe() const { return findItem(window->contentItem(), "probe"); }

    std::shared_ptr<TestDependencies> dependencies = std::make_shared<TestDependencies>();
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(RootViewTest, RebuildingTheRootStartsAnalyticsOnlyOnce)
{
    build();
    ASSERT_TRUE(waitUntil([&] { return dependencies->provider->appOpens == 1; }));
    ASSERT_EQ(dependencies->provider->defaults.size(), 1u);
    // The root view sends exactly these three defaults: the version and build number from SetUp,
    // and the platform.
    EXPECT_EQ(dependencies->provider->defaults.front(),
              Json({{"app_version", "1.2.3"}, {"build_number", "45"}, {"platform", "linux"}}));
    ASSERT_EQ(dependencies->created.size(), 1u);
    QPointer<BlocBase> first = dependencies->created.front();

    // The second root shares the same services, so analytics must not start again: appOpens stays
    // 1 and no second set of defaults is sent.
    build();
    QTest::qWait(100);
    EXPECT_EQ(dependencies->provider->appOpens, 1);
    EXPECT_EQ(dependencies->provider->defaults.size(), 1u);
    // The first root's holder went with it; the new root has its own.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(dependencies->created.size(), 2u);
}

TEST_F(RootViewTest, ScreensReachTheWindowModeHolderWithoutBindingIt)
{
    build();
    ASSERT_TRUE(waitUntil([&] { return probe() != nullptr; }));
    auto* holder = qvariant_cast<QObject*>(probe()->property("windowModes"));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(qobject_cast<DesktopWindowManagerCubit*>(holder));
    ASSERT_EQ(dependencies->created.size(), 1u);
    // The probe receives the very instance the factory created, not a copy or a second cubit.
    EXPECT_EQ(holder, dependencies->created.front().data());
}

struct AnalyticsFailure {
    const char* name;
    bool noPackage;
    bool analyticsThrows;
};

// Makes gtest print only the case name, not the struct's bytes.
void PrintTo(const AnalyticsFailure& c, std::ostream* out)
{
    *out << c.name;
}

class RootViewAnalyticsFailure : public RootViewTest, public ::testing::WithParamInterface<AnalyticsFailure> {};

TEST_P(RootViewAnalyticsFailure, IsLoggedOnceAndTheAppStillOpensAtTalk)
{
    LogCapture log;
    // An empty application version stands for missing package information.
    if (GetParam().noPackage)
        QCoreApplication::setApplicationVersion(QString());
    dependencies->provider->fail = GetParam().analyticsThrows;
    build();
    // After the first failure line appears, the extra 100 ms wait gives a duplicate line time to
    // show up before counting.
    ASSERT_TRUE(waitUntil([&] { return log.contains(TandrelApp::kAnalyticsFailure); }));
    QTest::qWait(100);
    EXPECT_EQ(log.countLinesStartingWith(TandrelApp::kAnalyticsFailure), 1);
    // In both cases the failed start-up does not log an app open.
    EXPECT_EQ(dependencies->provider->appOpens, 0);
    // The navigation singleton is taken from this engine, so the location read is the one of the
    // root just built.
    auto* navigation = engine->singletonInstance<NavigationController*>(
        qmlTypeId("Tandrel.Presentation", 1, 0, "NavigationController"));
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->location(), "/talk");
    EXPECT_TRUE(waitUntil([&] { return probe() != nullptr; }));
}

// Each instance takes its test name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, RootViewAnalyticsFailure,
                         ::testing::Values(AnalyticsFailure{"NoPackageInformation", true, false},
                                           AnalyticsFailure{"AnalyticsThrowing", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
