/*
 * Tests DesktopWindowManagerCubit against a window fake that records each call as text, click-wait
 * timers the test fires by hand, a fake tool-state stream, a fake auth repository and a real route
 * observer. The fixture builds the cubit and turns its two screen-switch signals into strings in
 * effects. It then starts the cubit and clears the start-up calls, so each test sees only the
 * window calls its own steps cause. Table tests decide when the window may switch to mini mode and
 * which mini size follows the last desktop size. The other tests cover placement, pinning,
 * overlapping transitions, sign-out, close and failing window operations, with uncaught errors
 * collected into a list.
 */
#include "WindowFakes.h"

#include "core/async/UncaughtErrors.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/window/DesktopWindowManagerCubit.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tandrel;
using namespace tandrel::test;

namespace {

class WindowHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test collects the messages of errors that reach the uncaught-error handler, so it
        // can assert on them; the old handler is kept and put back in TearDown.
        previousHandler = setUncaughtErrorHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                uncaught.push_back(e.what());
            }
        });
        // All five collaborators are fields built before SetUp runs, so the cubit is handed the
        // same objects the tests later drive and inspect.
        cubit = std::make_unique<DesktopWindowManagerCubit>(window, clicks, agents, auth, routes);
        // Effects are kept as text: "mini:<mode>" and "desktop:<route>", with ":drawer" added when
        // the drawer flag is set, e.g. route talk with the drawer open gives
        // "desktop:talk:drawer".
        QObject::connect(cubit.get(), &DesktopWindowManagerCubit::goToMiniScreen,
                         [this](const QString& mode) { effects.push_back("mini:" + mode.toStdString()); });
        QObject::connect(cubit.get(), &DesktopWindowManagerCubit::goToDesktopScreen,
                         [this](const QString& route, bool drawer) {
                             effects.push_back("desktop:" + route.toStdString() + (drawer ? ":drawer" : ""));
                         });
        // Start runs to its end and queued events are delivered before the record is cleared, so
        // the start-up calls ("init()" and the rest) never show up in a test's expectations.
        run(cubit->start());
        processEvents();
        window->clear();
    }
    void TearDown() override { setUncaughtErrorHandler(previousHandler); }

    void signIn()
    {
        // The auth status arrives through a stream, so the helper waits until the cubit reports
        // itself authorized.
        auth->status.add(AuthStatusAuthorized{});
        ASSERT_TRUE(waitUntil([&] { return cubit->isAuthorized(); }));
    }
    void showRoute(const std::string& name)
    {
        // The route is reported as a push with no arguments, and the helper waits until the
        // cubit's current route name matches it.
        routes->didPush(name, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return cubit->currentRouteName() == QString::fromStdString(name); }));
    }
    // A focus change whose click wait runs out.
    void focus(bool gained)
    {
        // The task is taken first, so its click wait has already put a timer among the pending
        // ones. Firing them ends the wait with no click, and only then can the task run to its
        // end.
        auto task = cubit->windowFocusChanged(gained);
        timers.fireAll();
        run(std::move(task));
    }
    void toolStarts(const agents::ToolExecutionState& state)
    {
        // A tool state goes out on the agent's broadcast stream, and processEvents gives the cubit
        // the chance to react to it.
        agents->states.add(state);
        processEvents();
    }
    void goMini()
    {
        // Leaves the fixture in mini mode with an empty call record and no effects, so later
        // expectations start from there.
        run(cubit->goToMiniModeTask());
        window->clear();
        effects.clear();
    }
    // Counts exact matches of the recorded call text, arguments included.
    int count(const std::string& call) const { return int(std::count(window->calls.begin(), window->calls.end(), call)); }

    // The fake starts at 960 x 600, placed at 100,50, and this is the desktop place that the cubit
    // reads during start.
    std::shared_ptr<FakeWindowManagerRepository> window = std::make_shared<FakeWindowManagerRepository>();
    ManualTimers timers;
    // The click controller is built from timers, which is declared above it, so click waits end
    // only when a test fires them.
    std::shared_ptr<PreventFromResizeClickController> clicks =
        std::make_shared<PreventFromResizeClickController>(timers.starter());
    std::shared_ptr<FakeAgentIntegration> agents = std::make_shared<FakeAgentIntegration>();
    std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
    std::shared_ptr<DesktopRouteObserver> routes = std::make_shared<DesktopRouteObserver>();
    std::unique_ptr<DesktopWindowManagerCubit> cubit;
    std::vector<std::string> effects;
    std::vector<std::string> uncaught;
    UncaughtErrorHandler previousHandler;
};

// The first switch to a regular mini window sets its size, fixes it, puts it on top, aligns it
// top-right and reads the position back to keep. A later switch uses the kept position instead, as
// FirstMiniSwitchGoesTopRightLaterOnesWhereTheUserDroppedIt shows.
const std::vector<std::string> kFirstMiniSwitch{"setWindowSize(200x200, +titleBar)", "setResizable(false)",
                                                "setAlwaysOnTop(true)", "alignTopRight()", "getWindowPosition()"};

TEST(WindowHolderStart, SetsUpTheDesktopWindowAndTakesItsSizeAndPlace)
{
    // This test builds its own cubit outside the fixture so that it sees the start-up calls the
    // fixture clears, with a window that begins at 1200 x 750.
    auto window = std::make_shared<FakeWindowManagerRepository>();
    window->size = {1200, 750};
    window->position = {40, 30};
    DesktopWindowManagerCubit cubit(window, std::make_shared<PreventFromResizeClickController>(),
                                    std::make_shared<FakeAgentIntegration>(), std::make_shared<FakeAuthRepository>(),
                                    std::make_shared<DesktopRouteObserver>());
    run(cubit.start());
    // Start sets the fixed 960 x 600 desktop size; the aspect ratio is 960 / 600 = 1.6. It then
    // reads the size and the position back.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"init()", "setMinimumSize(960x600)", "setWindowSize(960x600)",
                                                       "setResizable(true)", "setAspectRatio(1.6)", "getWindowSize()",
                                                       "getWindowPosition()"}));
    // The fake keeps the size it was given: 960 x 600 after step 3.
    EXPECT_EQ(cubit.previousDesktopSize(), QSizeF(960, 600));
    // No call moved the fake, so the desktop place is the 40,30 it started at.
    EXPECT_EQ(cubit.desktopModePosition(), QPointF(40, 30));
    EXPECT_FALSE(cubit.isMiniMode());
    // Pinned to top holds from the start, before any mini switch.
    EXPECT_TRUE(cubit.isPinnedToTop());
}

// When the window may and may not switch to mini mode by itself.
struct TriggerCase {
    const char* name;
    bool signedIn;
    std::optional<std::string> route;
    // blur is a focus loss whose click wait runs out, tool is a tool state arriving on the agent
    // stream, and tap asks for mini mode directly.
    enum Trigger { blur, tool, tap } trigger;
    // "idle" and "agentTransfer" choose those states; any other name becomes an executing tool of
    // that name.
    std::string toolName;
    bool switches;
};

// gtest prints a parameter with this, so a failure names its case, not its bytes.
void PrintTo(const TriggerCase& c, std::ostream* out)
{
    *out << c.name;
}

class MiniTriggers : public WindowHolderTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(MiniTriggers, SwitchOnlyWhenSignedInAndTheScreenAllowsIt)
{
    const auto& c = GetParam();
    if (c.signedIn)
        signIn();
    if (c.route)
        showRoute(*c.route);
    // Signing in and showing the route may have touched the window; only the trigger's calls are
    // checked.
    window->clear();
    switch (c.trigger) {
    case TriggerCase::blur:
        focus(false);
        break;
    case TriggerCase::tool:
        if (c.toolName == "idle")
            toolStarts(agents::ToolExecutionState::idle());
        else if (c.toolName == "agentTransfer")
            toolStarts(agents::ToolExecutionState::agentTransfer());
        else
            toolStarts(agents::ToolExecutionState::executingTool(c.toolName));
        // The wait is needed only when a switch is expected. For the other cases the condition
        // holds at once, and the processEvents below is what gives a wrongful switch its chance to
        // show.
        ASSERT_TRUE(waitUntil([&] { return !c.switches || !effects.empty(); }));
        break;
    case TriggerCase::tap:
        run(cubit->goToMiniModeTask());
        break;
    }
    processEvents();
    if (c.switches) {
        EXPECT_EQ(window->calls, kFirstMiniSwitch);
        EXPECT_EQ(effects, std::vector<std::string>{"mini:regular"});
        EXPECT_TRUE(cubit->isMiniMode());
        // The first switch aligns top-right and reads the place back, which the fake answers with
        // its topRight of 1720,0.
        EXPECT_EQ(cubit->miniModePosition().toPointF(), window->topRight);
    } else {
        // gtest builds the text after << only when the check fails, that is when calls holds at
        // least one entry, so front() has something to read.
        EXPECT_TRUE(window->calls.empty()) << window->calls.front();
        EXPECT_TRUE(effects.empty());
        EXPECT_FALSE(cubit->isMiniMode());
    }
}

// Signed out, nothing switches. Signed in, the text, debugInfo, debugAgentTester and
// debugServerSettings routes block every trigger, and so do the getSessionState tool, idle and
// agentTransfer on talk. Another tool, a blur, a tap with no route yet and audioSettings all
// switch.
INSTANTIATE_TEST_SUITE_P(
    Table, MiniTriggers,
    ::testing::Values(TriggerCase{"SignedOutBlur", false, "talk", TriggerCase::blur, "", false},
                      TriggerCase{"SignedOutTool", false, "talk", TriggerCase::tool, "createTrack", false},
                      TriggerCase{"SignedOutLayoutSwitch", false, "talk", TriggerCase::tap, "", false},
                      TriggerCase{"TextChatBlur", true, "text", TriggerCase::blur, "", false},
                      TriggerCase{"TextChatTool", true, "text", TriggerCase::tool, "createTrack", false},
                      TriggerCase{"DebugInfoSwitch", true, "debugInfo", TriggerCase::tap, "", false},
                      TriggerCase{"DebugAgentTesterBlur", true, "debugAgentTester", TriggerCase::blur, "", false},
                      TriggerCase{"DebugServerSettingsTool", true, "debugServerSettings", TriggerCase::tool,
                                  "createTrack", false},
                      TriggerCase{"SessionStateToolStays", true, "talk", TriggerCase::tool, "getSessionState", false},
                      TriggerCase{"IdleStays", true, "talk", TriggerCase::tool, "idle", false},
                      TriggerCase{"AgentTransferStays", true, "talk", TriggerCase::tool, "agentTransfer", false},
                      TriggerCase{"OtherToolSwitches", true, "talk", TriggerCase::tool, "createTrack", true},
                      TriggerCase{"BlurSwitches", true, "talk", TriggerCase::blur, "", true},
                      TriggerCase{"NoRouteYetSwitches", true, std::nullopt, TriggerCase::tap, "", true},
                      TriggerCase{"SettingsSwitches", true, "audioSettings", TriggerCase::tap, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The last desktop size picks the mini display mode.
struct DisplayModeCase {
    const char* name;
    // The size handed to onWindowSizeChanged before the switch.
    QSizeF desktopSize;
    const char* mode;
    // The first window call of the switch: the mini size it chose.
    const char* applied;
};

void PrintTo(const DisplayModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class MiniDisplayModes : public WindowHolderTest, public ::testing::WithParamInterface<DisplayModeCase> {};

TEST_P(MiniDisplayModes, FollowTheLastDesktopSize)
{
    const auto& c = GetParam();
    signIn();
    // Only the reported size is set here; the window itself is not resized.
    cubit->onWindowSizeChanged(c.desktopSize);
    run(cubit->goToMiniModeTask());
    EXPECT_EQ(effects, std::vector<std::string>{std::string("mini:") + c.mode});
    EXPECT_EQ(window->calls.front(), c.applied);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The table puts the boundary at 1728 wide or 1080 high. At 1727 x 1079 the mini stays regular,
// while either side reaching its bound gives large. A NaN side counts as not reaching its bound:
// NaN x 1080 is large on its height alone, and NaN x NaN is regular.
INSTANTIATE_TEST_SUITE_P(
    Table, MiniDisplayModes,
    ::testing::Values(DisplayModeCase{"WideEnough", {1728, 900}, "large", "setWindowSize(300x300, +titleBar)"},
                      DisplayModeCase{"JustBelowBoth", {1727, 1079}, "regular", "setWindowSize(200x200, +titleBar)"},
                      DisplayModeCase{"HighEnough", {1000, 1080}, "large", "setWindowSize(300x300, +titleBar)"},
                      DisplayModeCase{"Minimum", {960, 600}, "regular", "setWindowSize(200x200, +titleBar)"},
                      DisplayModeCase{"WidthNotANumber", {kNaN, 1080}, "large", "setWindowSize(300x300, +titleBar)"},
                      DisplayModeCase{"NeitherANumber", {kNaN, kNaN}, "regular", "setWindowSize(200x200, +titleBar)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowHolderTest, FirstMiniSwitchGoesTopRightLaterOnesWhereTheUserDroppedIt)
{
    signIn();
    goMini();
    // The user drags the mini window away; the drop stores the place and gives up the focus.
    cubit->onWindowMove();
    EXPECT_TRUE(cubit->isMoving());
    run(cubit->windowMoveEnded({1500, 20}));
    EXPECT_FALSE(cubit->isMoving());
    EXPECT_EQ(cubit->miniModePosition().toPointF(), QPointF(1500, 20));
    EXPECT_EQ(window->calls, std::vector<std::string>{"unfocus()"});

    // Gaining the focus brings back the desktop screen. With no route shown since signing in, it
    // names talk.
    focus(true);
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk"});
    EXPECT_FALSE(cubit->isMiniMode());
    window->clear();
    effects.clear();

    focus(false);
    // The second switch places the window at the kept drop point. It neither aligns it nor reads
    // the place back.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"setWindowSize(200x200, +titleBar)", "setResizable(false)",
                                                       "setAlwaysOnTop(true)", "setWindowPosition(1500,20)"}));
    EXPECT_EQ(effects, std::vector<std::string>{"mini:regular"});
    EXPECT_EQ(cubit->miniModePosition().toPointF(), QPointF(1500, 20));
}

TEST_F(WindowHolderTest, PinTapOnAnUnfocusedMiniWindowOnlyTogglesThePin)
{
    signIn();
    goMini();
    // The click gives the window focus first, then the button reports its click within the wait.
    auto focusGain = cubit->windowFocusChanged(true);
    cubit->onActionButtonClick();
    run(cubit->pinToTop());
    run(std::move(focusGain));
    // By now the wait has already ended, so firing its timer changes nothing.
    timers.fireAll();
    processEvents();
    EXPECT_TRUE(cubit->isMiniMode());
    EXPECT_FALSE(cubit->isPinnedToTop());
    EXPECT_EQ(window->calls, std::vector<std::string>{"setAlwaysOnTop(false)"});
    EXPECT_TRUE(effects.empty());
    // The controller keeps the click time after its wait has ended.
    ASSERT_TRUE(clicks->lastClickTime().has_value());
}

TEST_F(WindowHolderTest, FocusChangesWhileDraggingDoNothing)
{
    signIn();
    cubit->onWindowMove();
    // During a drag the blur changes no window state even though its wait runs out.
    focus(false);
    EXPECT_TRUE(window->calls.empty());
    EXPECT_FALSE(cubit->isMiniMode());
    // A drop in desktop mode stores the desktop place and keeps the focus.
    run(cubit->windowMoveEnded({300, 200}));
    EXPECT_EQ(cubit->desktopModePosition(), QPointF(300, 200));
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(WindowHolderTest, LargeDesktopGivesLargeMiniAndComesBackToItsSizeAndPlace)
{
    signIn();
    // 1800 x 1125 is at least 1728 wide, so this desktop size calls for a large mini.
    cubit->onWindowSizeChanged({1800, 1125});
    run(cubit->windowMoveEnded({60, 40}));
    focus(false);
    EXPECT_EQ(window->calls.front(), "setWindowSize(300x300, +titleBar)");
    // The fake adds its 28-pixel title bar to the 300 x 300 request.
    EXPECT_EQ(window->size, QSizeF(300, 328));
    EXPECT_EQ(effects, std::vector<std::string>{"mini:large"});
    window->clear();
    effects.clear();

    focus(true);
    // The way back sets the kept desktop size, turns the pin off with setAlwaysOnTop(false), and
    // puts the window at the 60,40 drop point.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"setMinimumSize(960x600)", "setWindowSize(1800x1125)",
                                                       "setResizable(true)", "setAlwaysOnTop(false)",
                                                       "setWindowPosition(60,40)"}));
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk"});
    EXPECT_EQ(window->size, QSizeF(1800, 1125));
}

TEST_F(WindowHolderTest, MiniScreenButtonsGoBackWithOrWithoutTheDrawer)
{
    signIn();
    goMini();
    // The flag passed here becomes the drawer part of the effect.
    run(cubit->goToDesktopModeTask(true));
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk:drawer"});
    EXPECT_FALSE(cubit->isMiniMode());
}

TEST_F(WindowHolderTest, BlurAndToolStartRunOneAfterTheOther)
{
    signIn();
    showRoute("talk");
    window->clear();
    // Holding setWindowSize parks the blur's switch at its first window call, so the tool start
    // arrives while that switch is still running.
    window->gate.hold("setWindowSize");
    auto blur = cubit->windowFocusChanged(false);
    timers.fireAll();
    ASSERT_TRUE(waitUntil([&] { return !window->gate.waiting.empty(); }));
    agents->states.add(agents::ToolExecutionState::executingTool("createTrack"));
    processEvents();
    // The tool's switch waits for the running one; nothing of it has reached the window yet.
    EXPECT_EQ(window->calls, std::vector<std::string>{"setWindowSize(200x200, +titleBar)"});
    window->gate.release("setWindowSize");
    run(std::move(blur));
    ASSERT_TRUE(waitUntil([&] { return !effects.empty(); }));
    processEvents();
    // The first stopped once overtaken; the latest ran whole, once.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"setWindowSize(200x200, +titleBar)",
                                                       "setWindowSize(200x200, +titleBar)", "setResizable(false)",
                                                       "setAlwaysOnTop(true)", "alignTopRight()",
                                                       "getWindowPosition()"}));
    EXPECT_EQ(effects, std::vector<std::string>{"mini:regular"});
    EXPECT_TRUE(cubit->isMiniMode());
}

TEST_F(WindowHolderTest, TheLatestRequestWins)
{
    signIn();
    window->gate.hold("setWindowSize");
    // The mini switch stops at its first call while the way back is asked for.
    auto blur = cubit->windowFocusChanged(false);
    timers.fireAll();
    ASSERT_TRUE(waitUntil([&] { return !window->gate.waiting.empty(); }));
    auto back = cubit->goToDesktopModeTask(false);
    window->gate.release("setWindowSize");
    run(std::move(blur));
    run(std::move(back));
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk"});
    EXPECT_FALSE(cubit->isMiniMode());
    EXPECT_FALSE(window->called("setResizable(false)"));
    // The held setWindowSize did apply 200 x 228 once released. The way back then set 960 x 600
    // again, and the mini switch never reached setResizable(false).
    EXPECT_EQ(window->size, QSizeF(960, 600));
}

TEST_F(WindowHolderTest, AReplacedClickWaitDropsItsFocusChange)
{
    signIn();
    auto blur = cubit->windowFocusChanged(false);
    // The second focus change starts a new click wait, which ends the first as replaced before any
    // timer fires.
    auto gain = cubit->windowFocusChanged(true);
    // The first wait ended when the second began, before any timer fired.
    run(std::move(blur));
    EXPECT_TRUE(window->calls.empty());
    timers.fireAll();
    run(std::move(gain));
    // The gain still emits the desktop effect although the window never left desktop mode.
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk"});
    EXPECT_FALSE(window->called("setResizable(false)"));
}

TEST_F(WindowHolderTest, SignOutInMiniModeReturnsToTheDesktopWindow)
{
    signIn();
    goMini();
    // Signing out in mini mode brings the desktop back, at the 100,50 read during start.
    run(auth->signOut());
    ASSERT_TRUE(waitUntil([&] { return !cubit->isMiniMode(); }));
    processEvents();
    EXPECT_FALSE(cubit->isAuthorized());
    EXPECT_EQ(window->calls, (std::vector<std::string>{"setMinimumSize(960x600)", "setWindowSize(960x600)",
                                                       "setResizable(true)", "setAlwaysOnTop(false)",
                                                       "setWindowPosition(100,50)"}));
    EXPECT_EQ(effects, std::vector<std::string>{"desktop:talk"});
    // Signed out, the window stays where it is.
    window->clear();
    focus(false);
    // Signed out, a blur that runs out its wait leaves the window alone.
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(WindowHolderTest, SignOutInDesktopModeChangesNoWindow)
{
    signIn();
    run(auth->signOut());
    ASSERT_TRUE(waitUntil([&] { return !cubit->isAuthorized(); }));
    processEvents();
    EXPECT_TRUE(window->calls.empty());
    EXPECT_TRUE(effects.empty());
}

TEST_F(WindowHolderTest, WorkResumingAfterCloseStops)
{
    signIn();
    window->gate.hold("setWindowSize");
    // The tap starts the switch without giving the test a task, so the test can only wait for it
    // to reach the gate.
    cubit->onGoToMiniModeTap();
    ASSERT_TRUE(waitUntil([&] { return !window->gate.waiting.empty(); }));
    // Closing while the switch is parked at the gate means it has nothing left to do once
    // released: it makes no further window call, emits no effect and raises no error.
    cubit->close();
    window->gate.release("setWindowSize");
    processEvents();
    EXPECT_EQ(window->calls, std::vector<std::string>{"setWindowSize(200x200, +titleBar)"});
    EXPECT_TRUE(effects.empty());
    EXPECT_TRUE(uncaught.empty());
    // A tool start after close reaches nobody.
    agents->states.add(agents::ToolExecutionState::executingTool("createTrack"));
    processEvents();
    EXPECT_EQ(window->calls.size(), 1u);
    try {
        // emitEffect after close throws StateError, and the test checks its exact message.
        cubit->emitEffect(GoToMiniScreen{});
        ADD_FAILURE() << "an effect after close must fail";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Cannot use effects after calling close");
    }
}

TEST_F(WindowHolderTest, AFailingWindowOperationEndsThatTransitionOnly)
{
    signIn();
    window->failing.insert("setResizable");
    // Through a task the error reaches the caller, and the calls stop at the operation that
    // failed.
    EXPECT_THROW(run(cubit->goToMiniModeTask()), StateError);
    EXPECT_TRUE(effects.empty());
    EXPECT_FALSE(cubit->isMiniMode());
    EXPECT_EQ(window->calls, (std::vector<std::string>{"setWindowSize(200x200, +titleBar)", "setResizable(false)"}));
    // The failed one let go: the next runs.
    window->failing.clear();
    run(cubit->goToMiniModeTask());
    EXPECT_EQ(effects, std::vector<std::string>{"mini:regular"});
    // From a window event the error goes to the uncaught-error handler.
    window->failing.insert("setWindowSize");
    // The tap returns nothing to await, so the error thrown by the fake's step goes to the handler
    // the fixture set up.
    cubit->onGoToMiniModeTap();
    ASSERT_TRUE(waitUntil([&] { return !uncaught.empty(); }));
    EXPECT_EQ(uncaught.front(), "window operation failed: setWindowSize");
}

TEST_F(WindowHolderTest, TitleBarFollowsTheScreenShown)
{
    cubit->onAuthScreenOpened();
    cubit->onDesktopScreenOpened();
    // Both title-bar calls run asynchronously, so the test waits until both are recorded.
    ASSERT_TRUE(waitUntil([&] { return window->calls.size() == 2; }));
    EXPECT_EQ(window->calls, (std::vector<std::string>{"setTitleBarShown(false)", "setTitleBarShown(true)"}));
}

TEST_F(WindowHolderTest, PropertiesNotifyOnlyTheFieldsThatChanged)
{
    int miniChanges = 0, positionChanges = 0;
    QObject::connect(cubit.get(), &DesktopWindowManagerCubit::isMiniModeChanged, [&] { ++miniChanges; });
    QObject::connect(cubit.get(), &DesktopWindowManagerCubit::miniModePositionChanged, [&] { ++positionChanges; });
    signIn();
    // Signing in changes neither property, so neither signal fires.
    EXPECT_EQ(miniChanges, 0);
    run(cubit->goToMiniModeTask());
    // The second switch finds the window already mini at the same place, so neither count rises
    // above one.
    run(cubit->goToMiniModeTask());
    EXPECT_EQ(miniChanges, 1);
    EXPECT_EQ(positionChanges, 1);
}

TEST(WindowHolderTexts, StateAndEffectsReadAsTheirRecords)
{
    // A default state reads as a record, with null for its unset optional fields, an Offset for
    // the desktop place and a Size of 960 x 600.
    EXPECT_EQ(DesktopWindowManagerState{}.toString(),
              "DesktopWindowManagerState(isMiniMode: false, miniModePosition: null, desktopModePosition: "
              "Offset(0.0, 0.0), previousDesktopSize: Size(960.0, 600.0), isMoving: false, isPinnedToTop: true, "
              "isAuthorized: false, currentRouteName: null)");
    DesktopWindowManagerState state;
    state.miniModePosition = QPointF(1720.5, 0);
    state.currentRouteName = "talk";
    EXPECT_NE(state.toString().find("miniModePosition: Offset(1720.5, 0.0)"), std::string::npos);
    EXPECT_NE(state.toString().find("currentRouteName: talk)"), std::string::npos);
    // An effect's text names its variant and its fields.
    EXPECT_EQ(toString(DesktopWindowManagerEffect{GoToMiniScreen{MiniDisplayMode::large}}),
              "DesktopWindowManagerEffect.goToMiniScreen(miniDisplayMode: MiniDisplayMode.large)");
    const DesktopWindowManagerEffect drawerOpen = GoToDesktopScreen{TalkRoute, true};
    const DesktopWindowManagerEffect otherRouteDrawerOpen = GoToDesktopScreen{TextRoute, true};
    const DesktopWindowManagerEffect drawerClosed = GoToDesktopScreen{TalkRoute, false};
    // A quick link's page is part of the effect: the screens go there.
    EXPECT_NE(drawerOpen, otherRouteDrawerOpen);
    EXPECT_NE(drawerOpen, drawerClosed);
    EXPECT_EQ(drawerOpen, (DesktopWindowManagerEffect{GoToDesktopScreen{TalkRoute, true}}));
}

} // namespace
