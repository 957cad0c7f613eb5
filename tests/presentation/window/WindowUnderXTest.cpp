// The window modes on a real window manager: Xvfb with openbox, driven with xdotool.

#include "UnderX.h"
#include "WindowFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/DesktopWindowManagerRepository.h"
#include "presentation/window/WindowManagerController.h"

#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The scene under test is a 960x600 window whose BlocScope builds its cubit through the creator
// set in SetUp, with a DesktopWindowManagerHandler named "handler" around a circle whose colour
// follows the cubit's isMiniMode, so each screenshot shows which mode the window was in.
const char* kWindow = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    title: "Tandrel"
    BlocScope {
        bindsFactory: true
        anchors.fill: parent
        DesktopWindowManagerHandler {
            id: handler
            objectName: "handler"
            anchors.fill: parent
            ScreenBackground {
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height) * 0.4; height: width; radius: width / 2
                    color: handler.cubit && handler.cubit.isMiniMode ? Theme.primary : Theme.fieldBackground
                }
            }
        }
    }
}
)";

// Each test starts with the other application running, our window focused and in desktop mode on
// the route "talk", and effects empty, so it sees only the transitions it causes itself.
class WindowUnderX : public QmlScreenTest {
protected:
    void SetUp() override
    {
        // desktop is null when no virtual display could be started; a fatal failure in SetUp skips
        // the test body, so no test runs against a missing display.
        if (!desktop)
            GTEST_FAIL() << "no X display for the window tests: " << noDesktopReason;
        // The fake repository reports an authorized user before the cubit exists, so the wait on
        // isAuthorized below can succeed.
        auth->status.add(AuthStatusAuthorized{});
        // The creator answers only the DesktopWindowManagerCubit type and gives nullptr for any
        // other, so the scene's scope gets a cubit wired to this fixture's fakes.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            if (type != "DesktopWindowManagerCubit")
                return nullptr;
            auto* created = new DesktopWindowManagerCubit(std::make_shared<DesktopWindowManagerRepository>(), clicks,
                                                          agents, auth, routes);
            // cubit is a QPointer, so it turns null rather than dangling if the scope deletes the
            // cubit.
            cubit = created;
            // Each navigation signal is logged as "mini:<mode>" or "desktop:<route>", so tests
            // compare the exact order of transitions; the bool of goToDesktopScreen is not
            // recorded.
            QObject::connect(created, &DesktopWindowManagerCubit::goToMiniScreen,
                             [this](const QString& mode) { effects.push_back("mini:" + mode.toStdString()); });
            QObject::connect(created, &DesktopWindowManagerCubit::goToDesktopScreen,
                             [this](const QString& route, bool) { effects.push_back("desktop:" + route.toStdString()); });
            return created;
        });
        // The other application first: its start takes the focus, and would blur our window (making
        // it mini) if it came after it.
        ASSERT_NO_FATAL_FAILURE(other.start());
        // Loading the scene runs the creator, which is why cubit must be set right after.
        ASSERT_TRUE(showWindow(kWindow, "WindowUnderX.qml"));
        ASSERT_TRUE(cubit);
        // Started: set up, size and place read, subscriptions made.
        ASSERT_TRUE(waitUntil([&] { return cubit->isAuthorized(); }));
        // Telling the observer that "talk" was pushed gives the cubit the route it later names in
        // "desktop:talk".
        routes->didPush("talk", std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return cubit->currentRouteName() == "talk"; }));
        // The native id as decimal text, the form passed to xdotool and xprop.
        windowId = QString::number(window->winId());
        // Our window has the focus to begin with.
        desktop->xdotool({"windowactivate", "--sync", windowId});
        // xdotool's --sync waits on the X side; this waits until Qt also sees the focus.
        ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
        // The helper gets live views of the effect count and the mini flag; the effects of startup
        // are cleared afterwards.
        ASSERT_NO_FATAL_FAILURE(settleInDesktopMode([&] { return effects.size(); }, [&] { return cubit->isMiniMode(); }));
        effects.clear();
    }

    void TearDown() override
    {
        // The other application goes first, and the creator is cleared so a later scope cannot
        // call into this destroyed fixture.
        other.close();
        closeWindow();
        BlocScope::setCreator({});
    }

    // Lets the click wait and any transition run out.
    void settle() { QTest::qWait(600); }

    // Giving the focus to the other application is the blur the cubit answers with mini mode.
    void turnToOtherApplication() { other.activate(); }

    void clickOurWindow()
    {
        // Moves the pointer to 40,40 inside our window and clicks button 1, the click that brings
        // desktop mode back.
        desktop->xdotool({"mousemove", "--window", windowId, "40", "40", "click", "1"});
    }

    // frame includes the window manager's decorations, content is the client area only; the tests
    // check both.
    QRect frame() const { return window->frameGeometry(); }
    QSize content() const { return window->size(); }
    // right() is the last pixel column, so adding 1 gives the x just past the edge, compared with
    // frame().right() + 1.
    int screenRight() const { return window->screen()->availableGeometry().right() + 1; }

    std::shared_ptr<PreventFromResizeClickController> clicks = std::make_shared<PreventFromResizeClickController>();
    std::shared_ptr<FakeAgentIntegration> agents = std::make_shared<FakeAgentIntegration>();
    std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
    std::shared_ptr<DesktopRouteObserver> routes = std::make_shared<DesktopRouteObserver>();
    QPointer<DesktopWindowManagerCubit> cubit;
    std::vector<std::string> effects;
    QString windowId;
    OtherApplication other;
};

// A blur makes a 200x200 "mini:regular" window flush with the top right of the available area,
// kept above by both Qt's hint and the window manager's state; a click restores the exact desktop
// frame, emits "desktop:talk" and drops the above state.
TEST_F(WindowUnderX, BlurGivesASmallWindowTopRightOnTopAndAClickBringsTheDesktopBack)
{
    const QRect desktopFrame = frame();
    screenshot("desktop-960x600.png");
    EXPECT_EQ(desktopFrame.size(), QSize(960, 600));

    turnToOtherApplication();
    // Both the mode and its effect are awaited, since the signal and the flag may not change
    // together.
    ASSERT_TRUE(waitUntil([&] { return cubit->isMiniMode() && !effects.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return content() == QSize(200, 200); }));
    settle();
    EXPECT_EQ(effects, std::vector<std::string>{"mini:regular"});
    EXPECT_EQ(content(), QSize(200, 200));
    EXPECT_EQ(frame().right() + 1, screenRight());
    EXPECT_EQ(frame().top(), window->screen()->availableGeometry().top());
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    // xprop reads the state the window manager applied, not only the flag Qt holds.
    EXPECT_TRUE(desktop->xprop(windowId, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    screenshot("mini-regular.png");

    effects.clear();
    clickOurWindow();
    ASSERT_TRUE(waitUntil([&] { return !cubit->isMiniMode(); }));
    ASSERT_TRUE(waitUntil([&] { return frame() == desktopFrame; }))
        << "frame " << frame().x() << "," << frame().y() << " " << frame().width() << "x" << frame().height()
        << " desktop " << desktopFrame.x() << "," << desktopFrame.y() << " " << desktopFrame.width() << "x"
        << desktopFrame.height() << " content " << content().width() << "x" << content().height() << " mini "
        << cubit->isMiniMode();
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk"});
    // The restored frame must equal the size and place the cubit stored for desktop mode.
    EXPECT_EQ(QSizeF(frame().size()), cubit->previousDesktopSize());
    EXPECT_EQ(QPointF(frame().topLeft()), cubit->desktopModePosition());
    EXPECT_FALSE(desktop->xprop(windowId, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
}

// 1800x1125 has the 1.6 ratio of 960x600, so it is kept as is; a desktop this large gives the
// 300x300 "mini:large" window.
TEST_F(WindowUnderX, AUserResizeTo1800x1125GivesTheLargeMiniWindow)
{
    desktop->xdotool({"windowsize", "--sync", windowId, "1800", "1125"});
    // The resize ends after a quiet moment and is stored as the desktop size.
    ASSERT_TRUE(waitUntil([&] { return cubit->previousDesktopSize().width() >= 1800; }));
    const QSizeF stored = cubit->previousDesktopSize();
    EXPECT_EQ(stored, QSizeF(frame().size()));
    EXPECT_EQ(content(), QSize(1800, 1125));
    // A finished resize leaves no move in progress.
    EXPECT_FALSE(cubit->isMoving());

    turnToOtherApplication();
    ASSERT_TRUE(waitUntil([&] { return cubit->isMiniMode() && content() == QSize(300, 300); }));
    settle();
    EXPECT_EQ(effects, std::vector<std::string>{"mini:large"});
    EXPECT_EQ(content(), QSize(300, 300));
    screenshot("mini-large.png");

    clickOurWindow();
    ASSERT_TRUE(waitUntil([&] { return !cubit->isMiniMode() && content() == QSize(1800, 1125); }));
    // Coming back restores the stored 1800x1125 frame at the stored desktop place.
    EXPECT_EQ(QSizeF(frame().size()), stored);
    EXPECT_EQ(QPointF(frame().topLeft()), cubit->desktopModePosition());
}

TEST_F(WindowUnderX, ADropInMiniModeGivesUpTheFocusSoTheNextClickComesBack)
{
    turnToOtherApplication();
    ASSERT_TRUE(waitUntil([&] { return cubit->isMiniMode() && content() == QSize(200, 200); }));
    settle();
    // The mini window has the focus (a drag began with a press on it) and is dropped.
    cubit->onWindowMove();
    desktop->xdotool({"windowactivate", "--sync", windowId});
    ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
    settle();
    ASSERT_TRUE(cubit->isMiniMode());
    // The drop at the current place should hand the focus away while staying mini.
    cubit->onWindowMoveEnded(QPointF(frame().topLeft()));
    EXPECT_TRUE(waitUntil([&] { return !window->isActive(); }));
    settle();
    EXPECT_TRUE(cubit->isMiniMode());
    EXPECT_FALSE(cubit->isMoving());

    // Because the focus was given away, this click is a focus gain again and brings the desktop
    // back.
    clickOurWindow();
    EXPECT_TRUE(waitUntil([&] { return !cubit->isMiniMode(); }));
}

TEST_F(WindowUnderX, AUserResizeOffTheRatioIsBroughtBackToIt)
{
    desktop->xdotool({"windowsize", "--sync", windowId, "1700", "1200"});
    // Waits until the height moves off 1200 while the width stays, that is until the ratio has
    // been applied.
    ASSERT_TRUE(waitUntil([&] { return content().width() == 1700 && content().height() != 1200; }));
    // 1700 / 1.6 = 1062.5, which ends up as a height of 1063.
    EXPECT_EQ(content(), QSize(1700, 1063));
    ASSERT_TRUE(waitUntil([&] { return cubit->previousDesktopSize() == QSizeF(frame().size()); }));
}

TEST_F(WindowUnderX, AUserMoveIsStoredAsTheDesktopPlace)
{
    const QPoint start = frame().topLeft();
    desktop->xdotool({"windowmove", "--sync", windowId, QString::number(start.x() + 150), QString::number(start.y() + 90)});
    // Seeing isMoving turn true first proves the move was taken as a move before it ended.
    ASSERT_TRUE(waitUntil([&] { return cubit->isMoving(); }));
    ASSERT_TRUE(waitUntil([&] { return !cubit->isMoving(); }));
    EXPECT_EQ(cubit->desktopModePosition(), QPointF(frame().topLeft()));
    // Checks that the window manager really moved the window, not only that the stored place
    // matches.
    EXPECT_NE(frame().topLeft(), start);
}

TEST_F(WindowUnderX, TheFolderPickerTakingTheFocusIsNotABlur)
{
    // The picker is a window of our own over the main one.
    QQuickWindow picker;
    // A transient child of the main window: the focus going to it must not count as a blur.
    picker.setTransientParent(window.get());
    picker.setTitle("Choose a folder");
    picker.resize(500, 350);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    desktop->xdotool({"windowactivate", "--sync", QString::number(picker.winId())});
    ASSERT_TRUE(waitUntil([&] { return picker.isActive(); }));
    settle();
    EXPECT_FALSE(cubit->isMiniMode());
    EXPECT_TRUE(effects.empty());

    picker.close();
    // Returning the focus to the main window from the picker is not a click back either: still no
    // effects.
    desktop->xdotool({"windowactivate", "--sync", windowId});
    settle();
    EXPECT_FALSE(cubit->isMiniMode());
    EXPECT_TRUE(effects.empty());
}

// A real drag: the press on the unfocused mini window's title bar gives it the focus, and the move
// that follows keeps that focus gain from bringing the desktop back; the drop is stored.
TEST_F(WindowUnderX, DraggingTheMiniWindowByItsTitleBarMovesItAndKeepsItMini)
{
    turnToOtherApplication();
    ASSERT_TRUE(waitUntil([&] { return cubit->isMiniMode() && content() == QSize(200, 200); }));
    settle();
    effects.clear();
    const QRect before = frame();
    // The title bar height is the client area's top minus the frame's top.
    const int titleBar = window->geometry().top() - before.top();
    ASSERT_GT(titleBar, 4) << "the mini window shows its title bar";
    const QPoint grab(before.center().x(), before.top() + titleBar / 2);
    desktop->xdotool({"mousemove", "--sync", QString::number(grab.x()), QString::number(grab.y())});
    // One xdotool run in the background, so this process answers its window's events during the drag.
    QStringList drag{"mousedown", "1"};
    // Ten steps of 30 px left and 20 px down, 0.02 s apart, move the grab point 300 px left and
    // 200 px down in all.
    for (int step = 1; step <= 10; ++step)
        drag << "sleep" << "0.02" << "mousemove" << QString::number(grab.x() - 30 * step)
             << QString::number(grab.y() + 20 * step);
    drag << "sleep" << "0.05" << "mouseup" << "1";
    // A separate process keeps this one's event loop running while the drag goes on; a blocking
    // xdotool call would stall its window.
    QProcess dragging;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The drag must reach the virtual display, not whatever DISPLAY the test was started with.
    environment.insert("DISPLAY", QString::fromStdString(desktop->display()));
    dragging.setProcessEnvironment(environment);
    dragging.start("xdotool", drag);
    ASSERT_TRUE(dragging.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return dragging.state() == QProcess::NotRunning; }));

    ASSERT_TRUE(waitUntil([&] { return frame().topLeft() != before.topLeft() && !cubit->isMoving(); }))
        << "the window manager moved the window";
    settle();
    EXPECT_TRUE(cubit->isMiniMode());
    EXPECT_EQ(content(), QSize(200, 200));
    // The dropped place is stored as the mini mode's place.
    EXPECT_EQ(cubit->miniModePosition(), QPointF(frame().topLeft()));
    // The focus given away after the drop runs the mini transition again, at the dropped place.
    for (const auto& effect : effects)
        EXPECT_EQ(effect.rfind("mini:", 0), 0u) << effect;
    // After the drop the focus is given away, so the next click can bring the desktop back.
    EXPECT_TRUE(waitUntil([&] { return !window->isActive(); })) << "the drop gives the focus away";
}

// A tool the checks run that is not there fails the case naming it, not as a window that lacks
// a property.
TEST(DesktopTools, AToolThatCannotRunFailsNamingIt)
{
    // An empty folder as the whole PATH means neither xprop nor xdotool can be found.
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    const ScopedEnvironment path("PATH", emptyFolder.path().toStdString());
    // EXPECT_NONFATAL_FAILURE passes only if the call adds exactly one nonfatal failure whose
    // message contains the given text.
    EXPECT_NONFATAL_FAILURE(desktop->xprop(QStringLiteral("0x1"), QStringLiteral("_NET_WM_STATE")),
                            "could not run xprop");
    EXPECT_NONFATAL_FAILURE(desktop->xdotool({QStringLiteral("getactivewindow")}), "could not run xdotool");
}

} // namespace
