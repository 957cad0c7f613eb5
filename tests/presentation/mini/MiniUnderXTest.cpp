// The mini screen's buttons on a real window manager: Xvfb with openbox, clicked with xdotool on
// the unfocused mini window, where the click's focus gain must not also bring the desktop window.

#include "presentation/talk/TalkFakes.h"
#include "presentation/window/UnderX.h"
#include "presentation/window/WindowFakes.h"

#include "core/analytics/AnalyticsService.h"
#include "presentation/PresentationModule.h"
#include "presentation/app/TandrelApp.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/DesktopWindowManagerRepository.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"
#include "support/presentation/StandInDependencies.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The root view with the real mini screen; the desktop shell is a stand-in that only switches to
// the mini screen as the real one does.
const char* kRoot = R"(
import QtQuick
import Tandrel.Dependencies
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    title: "Tandrel"
    DependenciesProviderWidget {
        objectName: "provider"
        anchors.fill: parent
        application: Component { AppRoot { pages: ({ mini: miniPage, desktopShell: shellPage, auth: shellPage }) } }
    }
    Component { id: miniPage; MiniScreen { objectName: "mini" } }
    Component {
        id: shellPage
        Rectangle {
            id: shell
            objectName: "shell"
            color: Theme.backgroundStart
            property QtObject windowManager: BlocHooks.useBloc(shell, "DesktopWindowManagerCubit")
            Connections {
                target: shell.windowManager
                ignoreUnknownSignals: true
                function onGoToMiniScreen(miniDisplayMode) {
                    NavigationController.navigate(["mini"], { useAnimation: false, miniDisplayMode: String(miniDisplayMode) })
                }
            }
        }
    }
}
)";

// The container as the root view sees it: the real window-mode holder on the real window, the
// agent over the fakes the other mini tests use.
class Dependencies {
public:
    std::shared_ptr<PreventFromResizeClickController> clicks = std::make_shared<PreventFromResizeClickController>();
    std::shared_ptr<FakeAgentIntegration> agentIntegration = std::make_shared<FakeAgentIntegration>();
    AgentFakes agent;
    QPointer<DesktopWindowManagerCubit> cubit;
    std::vector<std::string> effects;

    RootViewServices services{[this](const QString& typeName) { return createBloc(typeName); }};
    std::shared_ptr<DesktopRouteObserver>& routes = services.routes;
    std::shared_ptr<StandInDependencies>& delegate = services.delegate;

    BlocBase* createBloc(const QString& typeName)
    {
        if (typeName == "YoxAgentCubit")
            return agent.makeCubit();
        if (typeName != "DesktopWindowManagerCubit")
            return nullptr;
        auto* created = new DesktopWindowManagerCubit(std::make_shared<DesktopWindowManagerRepository>(), clicks,
                                                      agentIntegration, agent.auth, routes);
        cubit = created;
        QObject::connect(created, &DesktopWindowManagerCubit::goToMiniScreen,
                         [this](const QString& mode) { effects.push_back("mini:" + mode.toStdString()); });
        QObject::connect(created, &DesktopWindowManagerCubit::goToDesktopScreen, [this](const QString& route, bool drawer) {
            effects.push_back("desktop:" + route.toStdString() + (drawer ? " with drawer" : ""));
        });
        return created;
    }
};

class MiniUnderX : public QmlScreenTest {
protected:
    void SetUp() override
    {
        if (!desktop)
            GTEST_FAIL() << "no X display for the mini window tests: " << noDesktopReason;
        deps->agent.auth->signIn();
        registerDependenciesTypes();
        // As in the program: the mini screen's buttons find the click guard, and its rings the
        // levels, in the container above them.
        deps->delegate->provide(deps->clicks);
        deps->delegate->provide<AudioLevelRepository>(levels);
        // The other application first: its start takes the focus, and would blur our window (making
        // it mini) if it came after it.
        ASSERT_NO_FATAL_FAILURE(other.start());
        ASSERT_TRUE(showWindow(kRoot, "MiniUnderX.qml"));
        ASSERT_TRUE(provideTo(*window, deps->delegate));
        navigation = navigationController();
        ASSERT_TRUE(navigation);
        ASSERT_TRUE(waitUntil([&] { return deps->cubit && deps->cubit->isAuthorized(); }));
        ASSERT_TRUE(waitUntil([&] { return deps->cubit->currentRouteName() == "talk"; }));
        windowId = QString::number(window->winId());
        desktop->xdotool({"windowactivate", "--sync", windowId});
        ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
        ASSERT_NO_FATAL_FAILURE(
            settleInDesktopMode([&] { return deps->effects.size(); }, [&] { return deps->cubit->isMiniMode(); }));
        desktopFrame = window->frameGeometry();
        deps->effects.clear();
    }

    void TearDown() override
    {
        other.close();
        closeWindow();
    }

    // Lets the click wait and any transition run out.
    void settle() { QTest::qWait(600); }

    DesktopWindowManagerCubit& cubit() { return *deps->cubit; }

    // Another application takes the focus: the window turns mini and is left unfocused.
    void blurToMini()
    {
        ASSERT_NO_FATAL_FAILURE(other.activate());
        ASSERT_TRUE(waitUntil([&] { return cubit().isMiniMode() && window->size() == QSize(200, 200); }));
        ASSERT_TRUE(waitUntil([&] { return navigation->location().startsWith("/mini") && item("pinButton"); }));
        settle();
        ASSERT_FALSE(window->isActive());
        ASSERT_TRUE(cubit().isMiniMode());
    }

    // A real click of the window manager's pointer on the middle of one of the mini screen's buttons.
    void clickButton(const char* name)
    {
        auto* target = item(name);
        ASSERT_TRUE(target) << name;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        desktop->xdotool({"mousemove", "--window", windowId, QString::number(qRound(centre.x())),
                          QString::number(qRound(centre.y())), "click", "1"});
    }

    bool above() const { return desktop->xprop(windowId, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }

    std::shared_ptr<Dependencies> deps = std::make_shared<Dependencies>();
    std::shared_ptr<FakeAudioLevelRepository> levels = std::make_shared<FakeAudioLevelRepository>();
    NavigationController* navigation = nullptr;
    QRect desktopFrame;
    QString windowId;
    OtherApplication other;
};

TEST_F(MiniUnderX, ThePinOnTheUnfocusedMiniWindowTogglesThePinningAndTheWindowStaysMini)
{
    // The mini window starts pinned; each round leaves it for another application and clicks the pin.
    struct Round {
        bool pinnedAfter;
        const char* screenshot;
    };
    ASSERT_TRUE(cubit().isPinnedToTop());
    for (const Round& round : {Round{false, "mini-unpinned.png"}, Round{true, "mini-pinned.png"}}) {
        SCOPED_TRACE(round.pinnedAfter ? "pinning" : "unpinning");
        blurToMini();
        ASSERT_EQ(cubit().isPinnedToTop(), !round.pinnedAfter);
        EXPECT_EQ(above(), !round.pinnedAfter);
        deps->effects.clear();

        clickButton("pinButton");
        ASSERT_TRUE(waitUntil([&] { return cubit().isPinnedToTop() == round.pinnedAfter; }));
        EXPECT_TRUE(waitUntil([&] { return window->flags().testFlag(Qt::WindowStaysOnTopHint) == round.pinnedAfter; }));
        EXPECT_TRUE(waitUntil([&] { return above() == round.pinnedAfter; }));
        // The pointer leaves the pin, so the picture shows the pin's own colour, not its hover.
        desktop->xdotool({"mousemove", "--window", windowId, "4", "196"});
        settle();
        // Only the pinning changed: no way back to the desktop window was taken.
        EXPECT_TRUE(cubit().isMiniMode());
        EXPECT_EQ(deps->effects, std::vector<std::string>{});
        EXPECT_EQ(window->size(), QSize(200, 200));
        EXPECT_TRUE(navigation->location().startsWith("/mini")) << qPrintable(navigation->location());
        EXPECT_EQ(item("pinButton")->property("selected").toBool(), round.pinnedAfter);
        // Drawn on the dark background, where the white icons show.
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull());
        EXPECT_LT(qGray(image.pixel(2, image.height() - 3)), 0x60);
        EXPECT_TRUE(image.save(tandrel::test::screenshotDir() + "/" + round.screenshot));
    }
}

TEST_F(MiniUnderX, TheMenuOnTheUnfocusedMiniWindowBringsTheDesktopWithTheDrawerOpen)
{
    blurToMini();
    deps->effects.clear();

    clickButton("menuButton");
    ASSERT_TRUE(waitUntil([&] { return !cubit().isMiniMode(); }));
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry() == desktopFrame; }));
    ASSERT_TRUE(waitUntil([&] { return navigation->location().startsWith("/talk"); }))
        << qPrintable(navigation->location());
    settle();
    EXPECT_EQ(deps->effects, std::vector<std::string>{"desktop:talk with drawer"});
    EXPECT_TRUE(navigation->openDrawerMenu());
    EXPECT_FALSE(cubit().isMiniMode());
    EXPECT_EQ(window->frameGeometry(), desktopFrame);
    EXPECT_EQ(QSizeF(window->frameGeometry().size()), cubit().previousDesktopSize());
    EXPECT_FALSE(above());
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
