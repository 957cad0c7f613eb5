// The root view with its own pages on a real window manager (Xvfb with openbox): the real window
// holder moves the real window between its modes while the screens are clicked as a user would.

#include "presentation/desktop/AccountFakes.h"
#include "presentation/settings/SettingsFakes.h"
#include "presentation/talk/TalkFakes.h"
#include "presentation/text/ChatFakes.h"
#include "presentation/window/UnderX.h"
#include "presentation/window/WindowFakes.h"

#include "core/analytics/AnalyticsService.h"
#include "presentation/PresentationModule.h"
#include "presentation/app/TandrelApp.h"
#include "presentation/desktop/DesktopCubit.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"
#include "presentation/settings/SettingsAudioScreenCubit.h"
#include "presentation/text/TextCubit.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/DesktopWindowManagerRepository.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"
#include "support/presentation/StandInDependencies.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <iostream>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A visible 960x600 window whose provider widget creates AppRoot by module and type name; the
// fixture finds the widget by its objectName "provider".
const char* kRoot = R"(
import QtQuick
import Tandrel.Dependencies
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    title: "Tandrel"
    color: Theme.backgroundEnd
    DependenciesProviderWidget {
        objectName: "provider"
        anchors.fill: parent
        applicationModule: "Tandrel.Presentation"
        applicationType: "AppRoot"
    }
}
)";

// The container as the root view sees it: the real window holder on the real window, the screens'
// holders over fakes.
class Dependencies {
public:
    // The same controller is given to the window-mode cubit and also provided to the container in
    // SetUp, so the screens and the cubit share one instance.
    std::shared_ptr<PreventFromResizeClickController> clicks = std::make_shared<PreventFromResizeClickController>();
    AgentFakes agent;
    std::shared_ptr<FakeUserProfileRepository> profiles = std::make_shared<FakeUserProfileRepository>();
    std::shared_ptr<FakeMessageRepository> messages = std::make_shared<FakeMessageRepository>();
    std::shared_ptr<FakeOrchestratorAgentRepository> orchestrator = std::make_shared<FakeOrchestratorAgentRepository>();
    std::shared_ptr<FakeAudioDevices> devices = std::make_shared<FakeAudioDevices>();
    std::shared_ptr<FakeApplicationSettings> settings = std::make_shared<FakeApplicationSettings>();
    std::shared_ptr<FakeDawInfo> dawInfo = std::make_shared<FakeDawInfo>();
    // QPointer turns null if the cubit is destroyed; it stays null until the container first asks
    // for DesktopWindowManagerCubit, so the waits check it before calling it.
    QPointer<DesktopWindowManagerCubit> windowModes;

    // The factory lambda captures this, so every bloc the container asks for is created by this
    // object and uses its fakes.
    RootViewServices services{[this](const QString& typeName) { return createBloc(typeName); }};
    // References into services, so that createBloc and the fixture can reach them by short names.
    std::shared_ptr<DesktopRouteObserver>& routes = services.routes;
    std::shared_ptr<StandInDependencies>& delegate = services.delegate;

    // Maps a bloc type name to a new instance over the shared fakes and returns nullptr for any
    // name it does not know. Only the window-mode cubit gets a real repository, because the tests
    // move the real window.
    BlocBase* createBloc(const QString& typeName)
    {
        if (typeName == "YoxAgentCubit")
            return agent.makeCubit();
        if (typeName == "DesktopCubit")
            return new DesktopCubit(agent.auth, profiles);
        if (typeName == "TextCubit")
            return new TextCubit(messages, profiles, orchestrator);
        if (typeName == "SettingsAudioScreenCubit")
            return new SettingsAudioScreenCubit(devices, settings, dawInfo);
        if (typeName == "DesktopWindowManagerCubit") {
            auto* created = new DesktopWindowManagerCubit(std::make_shared<DesktopWindowManagerRepository>(), clicks,
                                                          std::make_shared<FakeAgentIntegration>(), agent.auth, routes);
            // Kept so that the tests can read the mode and the authorization of the cubit the root
            // view actually uses.
            windowModes = created;
            return created;
        }
        return nullptr;
    }
};

class AppRootUnderX : public QmlScreenTest {
protected:
    void SetUp() override
    {
        // Fails instead of skipping when there is no X display, so a missing display is never
        // mistaken for passing tests.
        if (!desktop)
            GTEST_FAIL() << "no X display for the root view tests: " << noDesktopReason;
        // Signing in before the window is built lets the window-mode cubit become authorized,
        // which the wait below requires.
        deps->agent.auth->signIn();
        registerDependenciesTypes();
        // The screens find these two in the container, as in the program.
        deps->delegate->provide(deps->clicks);
        deps->delegate->provide<AudioLevelRepository>(levels);
        // The window is shown first and the container is handed to it afterwards.
        ASSERT_TRUE(showWindow(kRoot, "AppRootUnderX.qml"));
        ASSERT_TRUE(provideTo(*window, deps->delegate));
        navigation = navigationController();
        ASSERT_TRUE(navigation);
        // Both parts are needed: the container creates the cubit lazily, and it is only ready once
        // authorized.
        ASSERT_TRUE(waitUntil([&] { return deps->windowModes && deps->windowModes->isAuthorized(); }));
        // xdotool addresses windows by their numeric id.
        windowId = QString::number(window->winId());
        // The --sync flag blocks until the window is active, so that later pointer clicks go to
        // this window.
        desktop->xdotool({"windowactivate", "--sync", windowId});
        ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
        settle();
        // Recorded after settling, as the reference size that desktopAgain waits to see restored.
        desktopSize = window->size();
    }

    void TearDown() override
    {
        closeWindow();
    }

    // Lets the click guard's wait, a mode change and a page's entry run out.
    void settle() { QTest::qWait(600); }

    // The window manager's pointer, clicked on the middle of a shown item.
    void clickOn(const char* name)
    {
        // Clicks through the real window manager rather than by synthetic Qt events. An item that
        // is absent or hidden fails the test, because otherwise the click would land on whatever
        // lies at that point.
        auto* target = visualItem(name);
        ASSERT_TRUE(target) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        // The centre is mapped to scene coordinates, which match the window-relative position that
        // mousemove --window expects.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        desktop->xdotool({"mousemove", "--window", windowId, QString::number(qRound(centre.x())),
                          QString::number(qRound(centre.y())), "click", "1"});
    }
    ::testing::AssertionResult at(const QString& path)
    {
        // Polls until the path matches. On failure the message reports the actual location next to
        // the expected path.
        if (waitUntil([&] { return navigation->path() == path; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at " << navigation->location().toStdString() << ", not " << path.toStdString();
    }
    // Requires both the cubit's mini flag and the window's real 200x200 size, so a mode change the
    // window manager has not applied yet does not count.
    bool mini() { return waitUntil([&] { return deps->windowModes->isMiniMode() && window->size() == QSize(200, 200); }); }
    bool desktopAgain()
    {
        // The desktop mode counts only when the window is back at the size recorded in SetUp.
        return waitUntil([&] { return !deps->windowModes->isMiniMode() && window->size() == desktopSize; });
    }
    // The shown item's rectangle in the window.
    QRectF sceneRect(QQuickItem* item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    // Held by shared_ptr so that the services' factory lambda keeps pointing at one object that is
    // never copied.
    std::shared_ptr<Dependencies> deps = std::make_shared<Dependencies>();
    std::shared_ptr<FakeAudioLevelRepository> levels = std::make_shared<FakeAudioLevelRepository>();
    NavigationController* navigation = nullptr;
    QString windowId;
    QSize desktopSize;
};

TEST_F(AppRootUnderX, FromMiniModeTheTextLinkBringsBackTheDesktopWindowAtTheChat)
{
    // The root view opens at /talk, where the layout switch turns the window mini.
    ASSERT_TRUE(at("/talk"));
    clickOn("layoutSwitch");
    ASSERT_TRUE(mini());
    ASSERT_TRUE(at("/mini"));
    settle();

    clickOn("textLink");
    // If the chat opened inside the still-small window, the message reports that size.
    EXPECT_TRUE(desktopAgain()) << "the chat opened inside the " << window->width() << "x" << window->height() << " window";
    EXPECT_TRUE(at("/text"));
    settle();
    EXPECT_FALSE(deps->windowModes->isMiniMode());
    EXPECT_EQ(window->size(), desktopSize);
}

TEST_F(AppRootUnderX, TheMiniButtonOnTheTextScreenTurnsTheWindowMini)
{
    clickOn("textLink");
    ASSERT_TRUE(at("/text"));
    settle();
    clickOn("layoutSwitch");
    EXPECT_TRUE(mini()) << "the mini button did nothing on the text screen";
    EXPECT_TRUE(at("/mini"));
}

TEST_F(AppRootUnderX, TheSettingsFrameLeavesTheHeaderFreeToClick)
{
    // The drawer counts as open only once the drawer area's width has grown to the drawer's width,
    // rather than after a fixed wait.
    clickOn("menuButton");
    // The drawer shows at once but widens over a few frames, clipping its tiles until it is open:
    // a slow machine takes longer than any fixed wait.
    ASSERT_TRUE(waitUntil([&] {
        auto* drawer = visualItem("drawer");
        auto* drawerArea = visualItem("drawerArea");
        return drawer && drawerArea && drawer->isVisible() && drawerArea->width() == drawer->width();
    })) << "the drawer did not open";
    settle();
    clickOn("tile_audioSettings");
    ASSERT_TRUE(at("/settings/audio"));
    settle();

    auto* header = visualItem("header");
    auto* frameBack = visualItem("frameBackButton");
    ASSERT_TRUE(header && frameBack);
    // The frame's first row (back button and title) lies below the header.
    auto* titleRow = frameBack->parentItem();
    // Both rectangles are in scene coordinates, so a title row that starts above the header's
    // bottom edge means the frame overlaps the header.
    EXPECT_GE(sceneRect(titleRow).top(), sceneRect(header).bottom())
        << "title row at " << sceneRect(titleRow).top() << ", header ends at " << sceneRect(header).bottom();
    // A click on the header's menu button reaches it: the drawer opens.
    clickOn("menuButton");
    EXPECT_TRUE(waitUntil([&] { return visualItem("drawer")->isVisible(); }));
    screenshot("app_root_settings_under_x.png");
}

TEST_F(AppRootUnderX, WithNoAudioDevicesTheMenusSaySo)
{
    // Navigates directly instead of clicking, since this test is only about the menus' text. With
    // the device fake as set up here, each menu header must read "No devices found" and show no
    // glyphs.
    navigation->navigate({"audioSettings"});
    ASSERT_TRUE(at("/settings/audio"));
    settle();
    for (const char* menu : {"audioInputMenu", "audioOutputMenu"}) {
        auto* header = findItem(visualItem(menu), "menuHeader");
        ASSERT_TRUE(header) << menu;
        EXPECT_EQ(header->property("text").toString(), "No devices found") << menu;
        EXPECT_FALSE(header->property("glyphs").toBool()) << menu;
    }
}

TEST_F(AppRootUnderX, TheSpeakerAndTheMicrophoneScaleWithTheWindowAlike)
{
    ASSERT_TRUE(at("/talk"));
    auto* speaker = visualItem("speakerToggle");
    auto* microphone = visualItem("microphoneToggle");
    ASSERT_TRUE(speaker && microphone);
    const double before = speaker->width();
    EXPECT_EQ(speaker->width(), microphone->width());
    // The user makes the window larger with the window manager.
    desktop->xdotool({"windowsize", "--sync", windowId, "1440", "900"});
    // Accepts any width from 1400 up rather than exactly 1440.
    ASSERT_TRUE(waitUntil([&] { return window->width() >= 1400; }));
    settle();
    EXPECT_EQ(speaker->width(), microphone->width());
    // Growth must exceed 30%: a toggle 60 wide before must be more than 78 wide after, and the two
    // must still be equal.
    EXPECT_GT(speaker->width(), before * 1.3);
}

} // namespace

namespace {

// This process's CPU time (user + system), in milliseconds.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Example: user 1 s 200000 µs and system 0 s 300000 µs give 1200 + 300 = 1500 ms.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

} // namespace

// Each screen is reached and shows its page; what it costs while nothing happens is reported
// beside (the figures depend on the machine and its load, so none is checked).
TEST_F(AppRootUnderX, EachScreenIsReachedAndShownWithItsIdleFigures)
{
    // The variable is used only when it is positive. Because an unset or non-numeric value reads
    // as 0, the default is 3 s.
    const int seconds = qEnvironmentVariableIntValue("TANDREL_IDLE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("TANDREL_IDLE_SECONDS")
                            : 3;
    struct Screen {
        const char* name;
        std::function<void()> open;
        QString path;
        // An item only that screen's page has.
        const char* item;
    };
    // Talk needs no navigation because the fixture starts there. Mini is opened without animation
    // so that the idle measurement does not include an animation.
    const std::vector<Screen> screens{
        {"talk", [] {}, "/talk", "speakerToggle"},
        {"text", [&] { navigation->navigate({"text"}); }, "/text", "chatSection"},
        {"history", [&] { navigation->navigate({"history"}); }, "/history", "historyPage"},
        {"news", [&] { navigation->navigate({"news"}); }, "/news", "newsPage"},
        {"audioSettings", [&] { navigation->navigate({"audioSettings"}); }, "/settings/audio", "audioDeviceSection"},
        {"mini", [&] { navigation->navigate({"mini"}, {{"useAnimation", false}, {"miniDisplayMode", "regular"}}); },
         "/mini", "miniContent"},
    };
    for (const auto& screen : screens) {
        // Labels each assertion failure with the screen being measured.
        SCOPED_TRACE(screen.name);
        screen.open();
        ASSERT_TRUE(at(screen.path));
        // Waits for an item only that page has, so the measurement starts only once the page is
        // really shown.
        ASSERT_TRUE(waitUntil([&] { return visualItem(screen.item) && visualItem(screen.item)->isVisible(); }))
            << screen.item << " is not shown";
        settle();
        QElapsedTimer clock;
        clock.start();
        const double before = cpuMilliseconds();
        QTest::qWait(seconds * 1000);
        // CPU time divided by wall time: 150 ms of CPU over 3000 ms gives 5%. RUSAGE_SELF counts
        // all threads, so the figure can exceed 100.
        const double percent = 100.0 * (cpuMilliseconds() - before) / double(clock.elapsed());
        std::cout << "idle CPU on " << screen.name << ": " << percent << " %\n";
        // Stored as whole permille, truncated: 5.07% becomes 50.
        RecordProperty(std::string("idleCpuPermille_") + screen.name, int(percent * 10));
    }
}
