/*
 * Tests how the service container is built and handed to views, and how Qt warnings become error
 * lines. Each builder is a coroutine that registers singletons on a `di::ServiceContainer` and
 * returns a task. `AppDependenciesManagementDelegate` runs its builder through `init`, serves
 * `get`, and empties the container on `dispose`. The provider-view cases load a QML scene, give
 * the provider a delegate with `setDelegate`, then wait for `statusText` to leave "loading" before
 * checking which view it shows. The delegate cases await the returned tasks with `test::run`.
 */
#include "core/async/Delay.h"
#include "core/log/LogService.h"
#include "core/di/DependenciesProviderWidget.h"
#include "entry/AppDependenciesManagementDelegate.h"
#include "entry/EntryErrors.h"
#include "core/analytics/AnalyticsProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "presentation/PresentationModule.h"
#include "presentation/app/TandrelApp.h"
#include "presentation/navigation/Navigation.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>
#include <string>

namespace tandrel {
namespace {

using test::run;

// The one service the builders register; its default text lets a case tell that an instance came
// from the container.
struct Greeting {
    std::string text = "hello";
};

using Builder = AppDependenciesManagementDelegate::Builder;

di::ContainerSettings shortBound()
{
    di::ContainerSettings settings;
    // A 100 ms bound makes the hanging registration in `hangingBuild` fail quickly instead of
    // waiting out its one-hour delay.
    settings.awaitBound = std::chrono::milliseconds(100);
    return settings;
}

// A container of one greeting and what the root view takes from it, counting its builds.
Builder greetingBuilder(std::shared_ptr<int> builds)
{
    // The shared counter outlives the delegate that holds the builder, so a case can read how many
    // builds ran.
    return [builds](di::ServiceContainer& c, di::ContainerSettings) -> QCoro::Task<void> {
        ++*builds;
        c.registerSingleton<Greeting>([](di::ServiceContainer&) { return std::make_shared<Greeting>(); });
        // The router configurator and analytics service are registered beside the greeting because
        // the root view takes them from the container.
        c.registerSingleton<RouterConfigurator>([](di::ServiceContainer&) {
            return std::make_shared<RouterConfigurator>(std::vector<std::shared_ptr<NavigatorObserver>>{});
        });
        c.registerSingleton<AnalyticsService>([](di::ServiceContainer&) {
            return std::make_shared<AnalyticsService>(std::vector<std::shared_ptr<AnalyticsProvider>>{});
        });
        // The 1 ms delay keeps the build unfinished for a moment, so a second `init` or a status
        // check still sees it running.
        return delay(std::chrono::milliseconds(1));
    };
}

Builder throwingBuilder()
{
    return [](di::ServiceContainer& c, di::ContainerSettings) -> QCoro::Task<void> {
        // Only the producer throws, not the registration; `AFailedBuildKeepsNoContainer` expects
        // `init` to rethrow the StateError, so the greeting is made during the build.
        c.registerSingleton<Greeting>([](di::ServiceContainer&) -> std::shared_ptr<Greeting> {
            throw StateError("The greeting could not be made");
        });
        return delay(std::chrono::milliseconds(1));
    };
}

// An awaited registration that never finishes, under the settings' bound.
QCoro::Task<void> hangingBuild(di::ServiceContainer& c, di::ContainerSettings settings)
{
    // The registration waits at most `settings.awaitBound` for a producer that sleeps an hour;
    // with `shortBound` it gives up after about 100 ms with the "was not ready within" message the
    // failure case looks for.
    co_await c.registerSingletonAsync<Greeting>(
        [](di::ServiceContainer&) -> QCoro::Task<std::shared_ptr<Greeting>> {
            co_await delay(std::chrono::hours(1));
            co_return std::make_shared<Greeting>();
        },
        {}, settings.awaitBound);
}

TEST(AppDependenciesManagementDelegate, GetBeforeInitNamesTheMissingInit)
{
    AppDependenciesManagementDelegate delegate(shortBound(), greetingBuilder(std::make_shared<int>()));
    try {
        // The builder never ran because `init` was not called, so `get` reports the missing init
        // rather than a missing registration.
        delegate.get<Greeting>();
        FAIL();
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Dependency factory not initialized. Call init first.");
    }
}

TEST(AppDependenciesManagementDelegate, BuildsOnceHoweverOftenInitIsCalled)
{
    auto builds = std::make_shared<int>(0);
    AppDependenciesManagementDelegate delegate(shortBound(), greetingBuilder(builds));
    // Two callers while the build runs, and one after.
    auto first = delegate.init();
    auto second = delegate.init();
    run(std::move(first));
    run(std::move(second));
    run(delegate.init());
    EXPECT_EQ(*builds, 1);
    EXPECT_EQ(delegate.get<Greeting>()->text, "hello");
    // A singleton: two `get` calls return the same pointer.
    EXPECT_EQ(delegate.get<Greeting>(), delegate.get<Greeting>());
}

TEST(AppDependenciesManagementDelegate, AFailedBuildKeepsNoContainer)
{
    AppDependenciesManagementDelegate delegate(shortBound(), throwingBuilder());
    EXPECT_THROW(run(delegate.init()), StateError);
    // After a failed build the delegate behaves as if `init` never ran: no container, and `get`
    // throws StateError.
    EXPECT_FALSE(delegate.hasContainer());
    EXPECT_THROW(delegate.get<Greeting>(), StateError);
}

TEST(AppDependenciesManagementDelegate, DisposeEmptiesTheContainerForGood)
{
    auto builds = std::make_shared<int>(0);
    AppDependenciesManagementDelegate delegate(shortBound(), greetingBuilder(builds));
    run(delegate.init());
    run(delegate.dispose());
    // After dispose, `get` throws NotRegisteredError, not StateError, and a later `init` does not
    // rebuild, so the count stays at 1.
    EXPECT_THROW(delegate.get<Greeting>(), di::NotRegisteredError);
    run(delegate.init());
    EXPECT_EQ(*builds, 1);
}

TEST(InheritedDependenciesFactoryProvider, AViewOutsideEveryProviderHasNoDependencies)
{
    QQuickItem root;
    // `child` is destroyed before `root` because it was declared later, so `root` never deletes a
    // stack object.
    QQuickItem child(&root);
    child.setParentItem(&root);
    try {
        // No provider sits above `child`, so the lookup has nowhere to find a container.
        DependenciesX::dependencies(&child);
        FAIL();
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "DependencyProviderWidget not found for current context");
    }
}

// The provider view in a QML scene with the application's root view, loaded by name as the main
// window does, and the entry's own error view.
class ProviderView : public testing::Test {
protected:
    void SetUp() override
    {
        // The QML types and the presentation module must be registered before the component
        // compiles, or its imports fail.
        registerDependenciesTypes();
        addPresentationModule(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Tandrel.Dependencies
            import Tandrel.Presentation
            import "qrc:/Tandrel/entry/qml"
            Item {
                width: 480; height: 320
                DependenciesProviderWidget {
                    objectName: "provider"
                    anchors.fill: parent
                    applicationModule: "Tandrel.Presentation"
                    applicationType: "AppRoot"
                    loading: Component { LoadingWidget { objectName: "loading" } }
                    error: Component { DependenciesErrorView { objectName: "errorView" } }
                }
            })",
                          QUrl("qrc:/test/ProviderScene.qml"));
        // `root` owns the created item and is destroyed before `engine`, which is declared
        // earlier.
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        provider = root->findChild<DependenciesProviderWidget*>("provider");
        ASSERT_NE(provider, nullptr);
    }

    void show(std::shared_ptr<DependenciesManagementDelegate> delegate)
    {
        provider->setDelegate(std::move(delegate));
    }
    bool settled()
    {
        // True once the status leaves "loading" within 10 s, false on timeout.
        return test::waitUntil([this] { return provider->statusText() != "loading"; }, std::chrono::seconds(10));
    }
    QString shownError() const
    {
        // Empty when the provider has no view or its view has no "errorText" child.
        auto* text = provider->view() != nullptr ? provider->view()->findChild<QObject*>("errorText") : nullptr;
        return text != nullptr ? text->property("text").toString() : QString();
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;
    DependenciesProviderWidget* provider = nullptr;
};

TEST_F(ProviderView, ShowsLoadingWhileTheContainerBuildsThenTheApplicationUnderTheProvider)
{
    EXPECT_EQ(provider->statusText(), "loading");
    EXPECT_EQ(provider->view()->objectName(), "loading");

    auto delegate = std::make_shared<AppDependenciesManagementDelegate>(shortBound(), greetingBuilder(std::make_shared<int>()));
    show(delegate);
    // Still loading right after the delegate is set, because the build awaits its 1 ms delay.
    EXPECT_EQ(provider->view()->objectName(), "loading");
    ASSERT_TRUE(settled());
    EXPECT_EQ(provider->statusText(), "ready");

    auto* app = provider->view()->findChild<TandrelApp*>();
    ASSERT_NE(app, nullptr);
    // A width of 480 shows the application fills the provider.
    EXPECT_EQ(app->width(), 480);
    // The application reaches the container through the provider above it: its router is the
    // container's.
    EXPECT_EQ(DependenciesX::dependencies(app).get<Greeting>()->text, "hello");
    // The router is compared by pointer with the delegate's own configurator.
    EXPECT_EQ(RouterConfigurator::current(), delegate->get<RouterConfigurator>().get());
}

struct FailureCase {
    // `name` names the instantiated case and is what `PrintTo` prints; `shownPiece` must appear
    // both in the error view and in the log.
    const char* name;
    Builder build;
    const char* shownPiece;
};

// Prints only the case name; without this gtest would print the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProviderViewFailure : public ProviderView, public testing::WithParamInterface<FailureCase> {};

TEST_P(ProviderViewFailure, ShowsTheErrorViewAndLogsTheFailedConstruction)
{
    test::LogCapture log;
    show(std::make_shared<AppDependenciesManagementDelegate>(shortBound(), GetParam().build));
    ASSERT_TRUE(settled());
    EXPECT_EQ(provider->statusText(), "failed");
    EXPECT_EQ(provider->view()->objectName(), "errorView");
    EXPECT_TRUE(shownError().contains(GetParam().shownPiece)) << shownError().toStdString();
    // Exactly one construction-error line per failure, so the failure is logged once.
    EXPECT_EQ(log.countLinesStartingWith("Error while DI construction"), 1) << log.text();
    EXPECT_TRUE(log.contains(GetParam().shownPiece)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ProviderViewFailure,
    testing::Values(FailureCase{"ThrowingProducer", throwingBuilder(), "The greeting could not be made"},
                    FailureCase{"HangingAwaitedRegistration", Builder(hangingBuild), "Greeting was not ready within"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProviderView, ANewDelegateDisposesTheOldOneAndBuildsItsOwn)
{
    auto firstBuilds = std::make_shared<int>(0);
    auto first = std::make_shared<AppDependenciesManagementDelegate>(shortBound(), greetingBuilder(firstBuilds));
    show(first);
    ASSERT_TRUE(settled());
    // The same delegate again changes nothing.
    show(first);
    EXPECT_EQ(provider->statusText(), "ready");
    EXPECT_NO_THROW(first->get<Greeting>());

    auto secondBuilds = std::make_shared<int>(0);
    auto second = std::make_shared<AppDependenciesManagementDelegate>(shortBound(), greetingBuilder(secondBuilds));
    show(second);
    // A new delegate puts the provider back to loading at once.
    EXPECT_EQ(provider->statusText(), "loading");
    ASSERT_TRUE(settled());
    EXPECT_EQ(*firstBuilds, 1);
    EXPECT_EQ(*secondBuilds, 1);
    // The replaced delegate was disposed, so its container is empty while its single build still
    // counts.
    EXPECT_THROW(first->get<Greeting>(), di::NotRegisteredError);
    auto* app = provider->view()->findChild<TandrelApp*>();
    ASSERT_NE(app, nullptr);
    // The application is rebuilt on the new delegate's container.
    EXPECT_EQ(DependenciesX::dependencies(app).get<Greeting>(), second->get<Greeting>());
    EXPECT_EQ(RouterConfigurator::current(), second->get<RouterConfigurator>().get());
}

TEST(HandleErrors, QtWarningsBecomeOneErrorLineEach)
{
    test::LogCapture log;
    // Installs the message handler; the handler is then reset to Qt's default so later cases do
    // not log through it.
    handleErrors();
    qWarning("Binding loop detected for property \"width\"");
    qCritical("Cannot assign to non-existent property");
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(log.countLinesStartingWith("Qt error: Binding loop detected for property \"width\""), 1) << log.text();
    EXPECT_EQ(log.countLinesStartingWith("Qt error: Cannot assign to non-existent property"), 1) << log.text();
    // Two in total shows each message made exactly one line and nothing else was logged with the
    // prefix.
    EXPECT_EQ(log.countLinesStartingWith("Qt error: "), 2) << log.text();
}

} // namespace
} // namespace tandrel
