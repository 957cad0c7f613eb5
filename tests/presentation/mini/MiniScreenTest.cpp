/*
 * Tests the mini screen in a provided window, with fake agent, audio-level and click-guard
 * services. `SetUp` installs the holder creator, the services and a signed-in user. `show`
 * navigates to the mini route with a display mode, creates and sizes the window, supplies the
 * services and waits for the realtime session. The click guard's clock and the window-manager fake
 * write to one shared list, so each test can check that the guard was asked before the action.
 * Animations are advanced by hand in steps, so sizes part-way through a transition can be checked.
 */
#include "FakeWindowManagerCubit.h"

#include "presentation/talk/TalkFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/window/PreventFromResizeClickController.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"
#include "support/presentation/ProvidedScreenWindow.h"
#include "support/presentation/StandInDependencies.h"
#include "support/presentation/SteppedAnimations.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Wraps the mini screen in the agent wrapper inside a window that sets up a window-manager scope.
const QByteArray kMini = providedScreenWindowQml(
    R"(YoxAgentWrapperWidget { anchors.fill: parent; MiniScreen { objectName: "mini"; anchors.fill: parent } })", {},
    "DesktopWindowManagerCubit");

class MiniScreenTest : public QmlScreenTest {
protected:
    void SetUp() override
    {
        RouterConfigurator::setCurrent(&configurator);
        // Set in `SetUp`, before any window exists, so the first show finds it.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            // The agent holder logs into the same list as the window holder, so the order of
            // guard and action shows.
            if (type == "YoxAgentCubit")
                return fakes.makeCubit();
            if (type == "DesktopWindowManagerCubit")
                return new test::DesktopWindowManagerCubit(calls);
            return nullptr;
        });
        // The screen finds the levels and the click guard in the container above it; the guard's
        // clock says when it is asked.
        registerDependenciesTypes();
        services->provide<AudioLevelRepository>(levels);
        services->provide(std::make_shared<PreventFromResizeClickController>(
            PreventFromResizeClickController::StartTimer{}, [calls = calls] {
                *calls << "guard";
                return QDateTime::currentDateTime();
            }));
        // A signed-in user is set before any screen opens.
        fakes.auth->signIn();
    }
    void TearDown() override
    {
        // The window is released before clearing the creator and configurator it used.
        window.reset();
        BlocScope::setCreator({});
        RouterConfigurator::setCurrent(nullptr);
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
    }

    // `mode` goes into the route's query, and `side` sets both the width and height of the window.
    void show(const QString& mode, int side)
    {
        const auto component = compileQml(engine, kMini.constData(), "MiniScreenTest.qml");
        // The window mode switch navigated here with the display mode in the query.
        controller = navigationController();
        ASSERT_TRUE(controller);
        // The route is set before the window exists, so the screen reads its display mode when it
        // is built.
        controller->navigate({"mini"}, {{"useAnimation", false}, {"miniDisplayMode", mode}});
        // A find result of 0 means the location starts with "/mini", whatever query follows.
        ASSERT_EQ(controller->location().toStdString().find("/mini"), 0u);
        ASSERT_TRUE(createWindow(*component));
        window->resize(side, side);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The services must be supplied to the window before the screen can start the session.
        ASSERT_TRUE(provideTo(*window, services));
        // The realtime session opening marks the screen as started.
        ASSERT_TRUE(waitUntil([&] { return fakes.openAi->sessionOpen; }));
        // Advances the animations by 400 so the opening transitions have ended before the checks.
        animations.step(400);
    }
    // Keeps only the agent log entries that contain "mute", which includes "unmute". Example:
    // "unmute microphone".
    QStringList agentCallsSinceStart() const
    {
        QStringList list;
        for (const auto& call : *fakes.log)
            if (call.find("mute") != std::string::npos)
                list << QString::fromStdString(call);
        return list;
    }

    SteppedAnimations animations;
    RouterConfigurator configurator{{}};
    AgentFakes fakes;
    // Shared by the guard clock, the window-manager fake and the test.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    std::shared_ptr<FakeAudioLevelRepository> levels = std::make_shared<FakeAudioLevelRepository>();
    std::shared_ptr<StandInDependencies> services = std::make_shared<StandInDependencies>();
    NavigationController* controller = nullptr;
};

TEST_F(MiniScreenTest, SizesAndTheLogoFollowTheDisplayMode)
{
    struct Row {
        const char* mode;
        int side;
        bool logo;
        double container;
        double topSpace;
        const char* screenshot;
    };
    // Regular at 200 hides the logo and uses 57/22; large at 300 shows it and uses 84/48.
    for (const Row& row : {Row{"regular", 200, false, 57, 22, "mini_regular.png"},
                           Row{"large", 300, true, 84, 48, "mini_large.png"}}) {
        SCOPED_TRACE(row.mode);
        show(row.mode, row.side);
        EXPECT_EQ(item("logoName")->isVisible(), row.logo);
        EXPECT_DOUBLE_EQ(item("morphRings")->width(), row.container);
        EXPECT_DOUBLE_EQ(item("morphRings")->height(), row.container);
        EXPECT_DOUBLE_EQ(item("topSpace")->height(), row.topSpace);
        EXPECT_DOUBLE_EQ(item("aboveButtonsSpace")->height(), 4);
        EXPECT_DOUBLE_EQ(item("speakerButton")->width(), 16);
        // Nothing of the screen leaves the window.
        auto* links = item("quickLinks");
        // The bottom of the quick links must stay within `side` in scene y.
        EXPECT_LE(links->mapToScene(QPointF(0, links->height())).y(), row.side);
        screenshot(row.screenshot);
        // Closed so the next row's `show` creates a fresh window.
        closeWindow();
    }
}

TEST_F(MiniScreenTest, MutingOpensTheSpacesAndUnmutingClosesThem)
{
    show("regular", 200);
    // Starting muted, the first click unmutes; only the guard appears in the window list.
    click("microphoneButton");
    EXPECT_EQ(*calls, QStringList{"guard"});
    EXPECT_EQ(agentCallsSinceStart(), QStringList{"unmute microphone"});
    // After 150 of the 350 transition, the top space is between 0 and 22.
    animations.step(150);
    EXPECT_GT(item("topSpace")->height(), 0);
    EXPECT_LT(item("topSpace")->height(), 22);
    animations.step(200);
    EXPECT_DOUBLE_EQ(item("topSpace")->height(), 0);
    EXPECT_DOUBLE_EQ(item("aboveButtonsSpace")->height(), 0);
    EXPECT_DOUBLE_EQ(item("belowButtonsSpace")->height(), 0);
    // Talking: the groups are stacked.
    EXPECT_DOUBLE_EQ(item("morphRings")->height(), 114);

    // Muting again plays the reverse transition, which returns to 22 and 4 after 350.
    click("microphoneButton");
    animations.step(350);
    EXPECT_EQ(agentCallsSinceStart(), (QStringList{"unmute microphone", "mute microphone"}));
    EXPECT_DOUBLE_EQ(item("topSpace")->height(), 22);
    EXPECT_DOUBLE_EQ(item("belowButtonsSpace")->height(), 4);
}

TEST_F(MiniScreenTest, EveryButtonReportsToTheClickGuardBeforeItsAction)
{
    show("regular", 200);
    struct Row {
        const char* button;
        QStringList windowCalls;
        QStringList agentCalls;
    };
    const Row rows[] = {
        {"speakerButton", {"guard"}, {"mute speaker"}},
        {"pinButton", {"guard", "pin"}, {}},
        {"expandButton", {"guard", "desktop"}, {}},
        {"menuButton", {"guard", "desktop with drawer"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // Cleared for each row so only that row's calls are compared. For the agent, only the
        // entries after `before` count.
        calls->clear();
        const auto before = agentCallsSinceStart();
        click(row.button);
        processEvents();
        EXPECT_EQ(*calls, row.windowCalls);
        EXPECT_EQ(agentCallsSinceStart().mid(before.size()), row.agentCalls);
    }
    // The pin is shown unselected now; the menu went to the desktop shell at once, drawer open.
    EXPECT_FALSE(item("pinButton")->property("selected").toBool());
    // The menu row runs last, so the location is the one its desktop effect produced.
    EXPECT_EQ(controller->location().toStdString().find("/talk"), 0u);
    EXPECT_TRUE(controller->openDrawerMenu());
    // A duration under 1 means the switch to the desktop happened without animation.
    EXPECT_LT(controller->transitionDuration(), 1);
}

TEST_F(MiniScreenTest, TheExpandButtonEntersTheDesktopWithTheDrawerClosed)
{
    show("large", 300);
    click("expandButton");
    processEvents();
    EXPECT_EQ(controller->location().toStdString().find("/talk"), 0u);
    // The expand button sends the effect with the drawer flag false.
    EXPECT_FALSE(controller->openDrawerMenu());
}

TEST_F(MiniScreenTest, AQuickLinkBringsTheDesktopWindowBackAtItsPage)
{
    // Each route gets a new mini window and a cleared list. Each link name is the route followed
    // by "Link".
    for (const char* route : {"text", "history", "talk"}) {
        SCOPED_TRACE(route);
        calls->clear();
        show("regular", 200);
        click((std::string(route) + "Link").c_str());
        processEvents();
        // Through the click guard, like every button of the mini window.
        EXPECT_EQ(*calls, (QStringList{"guard", QString("desktop at ") + route}));
        // `path` has no query, so it can be compared exactly with the route.
        EXPECT_EQ(controller->path(), QString("/") + route);
    }
}

TEST_F(MiniScreenTest, TheHeaderFollowsTheConnections)
{
    show("regular", 200);
    auto* indicator = item("connectionIndicator");
    ASSERT_TRUE(indicator);
    // The realtime state reads "connected" after `show` has waited for the session.
    EXPECT_EQ(indicator->property("realtimeState").toString(), "connected");
    EXPECT_EQ(indicator->property("dawState").toString(), "disconnected");
    // A new DAW state pushed to the fake reaches the indicator after events are processed.
    fakes.daw->states.add(DAWConnectionState::connected);
    processEvents();
    EXPECT_EQ(indicator->property("dawState").toString(), "connected");
}

} // namespace
