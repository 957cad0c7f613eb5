/*
 * Drives the desktop shell through a small QML app and checks what a user sees and what the shell
 * reports. The app nests a window-manager scope, an agent scope and the root outlet, and the shell
 * holds its own page outlet. `load` installs a creator that builds each holder by type name and
 * keeps a pointer to it, so tests can push state into the fakes and count calls. Every test calls
 * `load` first with the sign-in state to start from, then clicks named items and reads the
 * navigation controller's location. `TearDown` closes the window before clearing the global
 * configurator and creator.
 */
#include "AccountFakes.h"
#include "ShellHolderFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/desktop/DesktopCubit.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The root navigator with the sign-in page, the mini page and the desktop shell around its pages,
// below the two application-wide holders, as the root view arranges them.
const char* kApp = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    BlocScope {
        anchors.fill: parent
        bindsFactory: true
        bloc: "DesktopWindowManagerCubit"
        BlocScope {
            objectName: "agentScope"
            anchors.fill: parent
            bloc: "YoxAgentCubit"
            RouterOutlet {
                objectName: "rootOutlet"
                anchors.fill: parent
                navigator: "root"
                pages: ({ auth: authPage, mini: miniPage, desktopShell: shellPage })
            }
        }
    }
    Component { id: authPage; Item { objectName: "auth" } }
    Component { id: miniPage; Item { objectName: "mini" } }
    Component {
        id: shellPage
        DesktopScreen {
            objectName: "desktopScreen"
            openDrawerMenu: NavigationController.openDrawerMenu
            RouterOutlet {
                navigator: "desktop"
                pages: ({ talk: talkPage, text: textPage, history: historyPage, news: newsPage })
            }
        }
    }
    Component { id: talkPage; Item { objectName: "talk" } }
    Component { id: textPage; Item { objectName: "text" } }
    Component { id: historyPage; HistoryScreen { objectName: "history" } }
    Component { id: newsPage; NewsScreen { objectName: "news" } }
}
)";

class DesktopScreenTest : public QmlScreenTest {
protected:
    // Builds the shell with `first` as the auth status seen at start. The creator and router
    // configurator are global, so both are set before the QML loads; the scopes made while loading
    // need them.
    void load(AuthStatus first)
    {
        auth = std::make_shared<FakeAuthRepository>(std::move(first));
        // Each call makes a new holder; the shell's holder is counted, so a test can tell when the
        // shell was rebuilt.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            if (type == "DesktopCubit") {
                auto* cubit = new DesktopCubit(auth, profiles);
                desktopCubit = cubit;
                ++desktopCubits;
                return cubit;
            }
            if (type == "YoxAgentCubit")
                return agent = new YoxAgentCubit;
            if (type == "DesktopWindowManagerCubit")
                return windowManager = new DesktopWindowManagerCubit;
            // Any other type gets no holder from this creator.
            return nullptr;
        });
        RouterConfigurator::setCurrent(&configurator);
        // ASSERT inside a helper only returns from `load`, so callers check `visualItem` or the
        // holder pointers again before using them.
        ASSERT_TRUE(showWindow(kApp, "DesktopApp.qml"));
        controller = navigationController();
        ASSERT_TRUE(controller);
        // Lets queued work from the first frame, such as the first route change, run before the
        // test starts.
        tandrel::test::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, while the creator and configurator it was built with are still
        // set.
        closeWindow();
        RouterConfigurator::setCurrent(nullptr);
        BlocScope::setCreator({});
        // Any warning recorded during the test fails it, and the message lists them all.
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
    }
    // The drawer's width animation has ended at `width`; a slow machine takes longer than any
    // fixed wait, and a tile clipped by a part-open drawer takes no click.
    ::testing::AssertionResult drawerWidthIs(double width)
    {
        // A missing drawer gives a failure that reports width -1 instead of a crash.
        auto* drawerArea = visualItem("drawerArea");
        // Polls until the width is exactly `width`, so a drawer halfway through its animation
        // still counts as not there yet.
        if (tandrel::test::waitUntil([&] { return drawerArea && drawerArea->width() == width; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the drawer is " << (drawerArea ? drawerArea->width() : -1.0)
                                             << " wide, not " << width;
    }

    RouterConfigurator configurator{{}};
    std::shared_ptr<FakeAuthRepository> auth;
    std::shared_ptr<FakeUserProfileRepository> profiles = std::make_shared<FakeUserProfileRepository>();
    // A QPointer, so it becomes null once the scope deletes the holder, as in the signed-out test.
    QPointer<DesktopCubit> desktopCubit;
    // Counts every shell holder made; a return from the mini page builds a second one.
    int desktopCubits = 0;
    QPointer<YoxAgentCubit> agent;
    QPointer<DesktopWindowManagerCubit> windowManager;
    // Owned by the app; set in `load` and valid until the window closes.
    NavigationController* controller = nullptr;
};

TEST_F(DesktopScreenTest, OpeningSignedOutGoesToTheSignInScreen)
{
    // With no session the root navigator moves away from the shell, which may already have been
    // built.
    load(AuthStatusUnauthorized{});
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return controller->location() == "/auth"; }));
    EXPECT_TRUE(visualItem("auth"));
    // The shell went, and its holder with it.
    EXPECT_FALSE(visualItem("desktopScreen"));
    // The holder may be deleted or only closed; either shows it was released with the shell.
    EXPECT_TRUE(desktopCubit.isNull() || desktopCubit->isClosed());
}

TEST_F(DesktopScreenTest, TheFrameTellsTheWindowItOpenedAndShowsTheAccount)
{
    // Published before `load`, so the shell reads the name on its first frame.
    profiles->publish(FakeUserProfileRepository::named("Jane Doe"));
    load(AuthStatusAuthorized{});
    ASSERT_TRUE(visualItem("desktopScreen"));
    // The frame reports its opening to the window manager exactly once on the first show.
    EXPECT_EQ(windowManager->desktopScreenOpenings, 1);
    EXPECT_EQ(visualItem("profileImage")->property("name").toString(), "Jane Doe");
    // The current page sits in the frame's page area.
    EXPECT_TRUE(findItem(visualItem("pageArea"), "talk"));

    auto* indicator = visualItem("connectionIndicator");
    EXPECT_EQ(indicator->property("dawState").toString(), "disconnected");
    // Arguments are the DAW state then the realtime state; the indicator follows them without any
    // event processing.
    agent->set("connected", "connecting");
    EXPECT_EQ(indicator->property("dawState").toString(), "connected");
    EXPECT_EQ(indicator->property("realtimeState").toString(), "connecting");
}

TEST_F(DesktopScreenTest, FiveQuickLogoTapsAskForTheDebugMenuOnce)
{
    load(AuthStatusAuthorized{});
    ASSERT_TRUE(desktopCubit);
    QSignalSpy debugMenus(desktopCubit.data(), &DesktopCubit::showDebugMenu);
    auto* logo = visualItem("logo");
    // The timer is a QML object found by name on the window; the test drives it by hand in place
    // of waiting.
    auto* timer = window->findChild<QObject*>("logoTapTimer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->property("interval").toInt(), 2000);

    // Four taps, then the 2 s pass (the timer is fired by hand), then one more: nothing.
    for (int i = 0; i < 4; ++i)
        click(logo);
    EXPECT_TRUE(timer->property("running").toBool());
    // Stopping the timer and then emitting `triggered` acts like the 2 s running out, which resets
    // the tap count. After four taps plus this reset, the one extra tap counts as the first.
    timer->setProperty("running", false);
    QMetaObject::invokeMethod(timer, "triggered");
    click(logo);
    EXPECT_EQ(debugMenus.count(), 0);

    // Five taps, each within 2 s of the one before: one request, and the count starts again.
    timer->setProperty("running", false);
    QMetaObject::invokeMethod(timer, "triggered");
    // Taps 1 to 5 fall in one window, so the fifth sends the request and stops the timer.
    for (int i = 0; i < 5; ++i)
        click(logo);
    EXPECT_EQ(debugMenus.count(), 1);
    EXPECT_FALSE(timer->property("running").toBool());
    // A new count starts at zero, and four taps stay one short of a second request.
    for (int i = 0; i < 4; ++i)
        click(logo);
    EXPECT_EQ(debugMenus.count(), 1);
    // The shell ignores the request: still on the same page.
    EXPECT_EQ(controller->location(), "/talk");
}

TEST_F(DesktopScreenTest, TheDrawerOpensWithTheCrossAndATileClosesItAndNavigates)
{
    load(AuthStatusAuthorized{});
    auto* menuButton = visualItem("menuButton");
    // The same button shows a hamburger when the drawer is closed and a cross when it is open.
    EXPECT_EQ(menuButton->property("icon").toString(), "ic_hamburger");
    EXPECT_FALSE(visualItem("drawer")->isVisible());

    click(menuButton);
    // The open drawer is 281 wide; the tiles are clicked only after the width settles.
    EXPECT_TRUE(drawerWidthIs(281));
    EXPECT_EQ(menuButton->property("icon").toString(), "ic_cross");
    EXPECT_TRUE(visualItem("drawer")->isVisible());
    EXPECT_TRUE(visualItem("tile_talk")->property("selected").toBool());

    // A selected tile ignores taps.
    click(visualItem("tile_talk"));
    EXPECT_EQ(controller->location(), "/talk");
    EXPECT_TRUE(visualItem("drawer")->isVisible());

    // Picking another page navigates and shuts the drawer, and the button turns back into a
    // hamburger.
    click(visualItem("tile_text"));
    EXPECT_EQ(controller->location(), "/text");
    EXPECT_TRUE(visualItem("text"));
    EXPECT_TRUE(drawerWidthIs(0));
    EXPECT_EQ(menuButton->property("icon").toString(), "ic_hamburger");

    // The cross closes it too.
    click(menuButton);
    EXPECT_TRUE(drawerWidthIs(281));
    click(menuButton);
    EXPECT_TRUE(drawerWidthIs(0));
}

TEST_F(DesktopScreenTest, TheSettingsTileIsSelectedOnAudioSettingsOnly)
{
    load(AuthStatusAuthorized{});
    // The drawer is opened so the settings tile exists to be read.
    click(visualItem("menuButton"));
    auto* settings = visualItem("tile_audioSettings");
    ASSERT_TRUE(settings);
    struct Case {
        QString route;
        bool selected;
    };
    // Only the audio settings route selects the tile; the device settings route, though also a
    // settings page, leaves it unselected.
    for (const auto& c : {Case{"audioSettings", true}, Case{"deviceSettings", false}, Case{"news", false}}) {
        // The route is set directly, not through a tile, so each case is checked one by one.
        controller->navigate({c.route});
        EXPECT_EQ(settings->property("selected").toBool(), c.selected) << qPrintable(c.route);
    }
}

TEST_F(DesktopScreenTest, EnteringFromTheMiniMenuOpensTheDrawer)
{
    load(AuthStatusAuthorized{});
    // The effect's argument ends up in the mini route's query, with animation turned off.
    emit windowManager->goToMiniScreen("large");
    EXPECT_EQ(controller->location(), "/mini?useAnimation=false&miniDisplayMode=large");
    EXPECT_TRUE(visualItem("mini"));

    // The query the window manager sends back opens the shell with its drawer already open.
    controller->navigate({"talk"}, {{"useAnimation", false}, {"openDrawerMenu", true}});
    ASSERT_TRUE(visualItem("desktopScreen"));
    EXPECT_TRUE(visualItem("desktopScreen")->property("drawerOpen").toBool());
    // Leaving for the mini page destroyed the shell, so this visit made a second opening and a
    // second holder.
    EXPECT_EQ(windowManager->desktopScreenOpenings, 2);
    EXPECT_EQ(desktopCubits, 2);
    // The drawer must finish opening before the tile can take the click.
    ASSERT_TRUE(drawerWidthIs(281));
    click(visualItem("tile_text"));
    EXPECT_EQ(controller->location(), "/text");
    EXPECT_FALSE(visualItem("desktopScreen")->property("drawerOpen").toBool());
}

TEST_F(DesktopScreenTest, TheLayoutSwitchAsksForMiniMode)
{
    load(AuthStatusAuthorized{});
    // The switch only tells the window manager; the route stays on the talk page.
    click(visualItem("layoutSwitch"));
    EXPECT_EQ(windowManager->miniModeTaps, 1);
    EXPECT_EQ(controller->location(), "/talk");
}

TEST_F(DesktopScreenTest, TheProfileMenuClosesOutsideAndSignsOut)
{
    profiles->publish(FakeUserProfileRepository::named("Jane Doe"));
    load(AuthStatusAuthorized{});
    auto* image = visualItem("profileImage");
    auto* menu = visualItem("profileMenu");
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isVisible());

    click(image);
    EXPECT_TRUE(menu->isVisible());
    // Below the image, left edges aligned.
    const QPointF imageCorner = image->mapToScene(QPointF(0, image->height()));
    EXPECT_EQ(menu->mapToScene(QPointF(0, 0)), imageCorner);
    // The image toggles it.
    click(image);
    EXPECT_FALSE(menu->isVisible());
    // Reopened so the next step can show that a press elsewhere closes it.
    click(image);
    // A press outside closes it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(480, 400));
    EXPECT_FALSE(menu->isVisible());

    // Screenshot: drawer and profile menu open.
    click(visualItem("menuButton"));
    EXPECT_TRUE(drawerWidthIs(281));
    click(image);
    ASSERT_TRUE(menu->isVisible());
    // Both open together for the captured image; the menu still takes clicks afterwards.
    screenshot("desktop_drawer_profile_menu.png");

    // Signing out calls the repository once, and the root navigator then returns to sign-in.
    click(visualItem("signOutArea"));
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return controller->location() == "/auth"; }));
    EXPECT_EQ(auth->signOuts, 1);
}

} // namespace
