/*
 * Tests DAWConnectionControllerImpl against a recording facade. It covers one-shot connecting
 * (init, then readiness checks repeated up to a limit, then registration), single readiness
 * checks, and timer-driven monitoring that publishes a state per check and registers again when
 * the host comes back. The fixture counts uncaught errors, builds each controller with short
 * waits, and appends both facade calls and delivered states to one events list so tests can
 * compare their order. Queued answers are used one per call before any standing answer applies,
 * which is how each test sets up a run of readiness results.
 */
#include "daw/connection/DAWConnectionControllerImpl.h"

#include "daw/fakes/RecordingDAWFacade.h"

#include "core/async/Delay.h"
#include "core/async/UncaughtErrors.h"
#include "core/errors/AppError.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;
using State = DAWConnectionState;

// Counts exact matches only, so a name that is a prefix of another is not counted; the result is
// an int so it compares directly with the literal counts in the tests.
int countOf(const std::vector<std::string>& operations, const std::string& name)
{
    return static_cast<int>(std::count(operations.begin(), operations.end(), name));
}

class DAWConnectionControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Counts exceptions that reach the global handler, such as ones thrown inside timer-driven
        // checks, and keeps the previous handler so TearDown can put it back.
        m_previousHandler = setUncaughtErrorHandler([this](std::exception_ptr) { ++uncaughtErrors; });
    }
    void TearDown() override
    {
        // The controller is destroyed first and events are pumped while this fixture's handler is
        // still installed, so anything still running when the controller dies is counted here
        // rather than reported to the previous handler.
        controller.reset();
        processEvents();
        setUncaughtErrorHandler(m_previousHandler);
    }

    // Connecting retries after 1 ms; monitoring ticks only when a test asks for a short interval.
    void makeController(std::chrono::milliseconds checkInterval = 1h)
    {
        // A limit of 100 matches the factory default, so the give-up test sees the usual count,
        // and the 1 ms retry keeps those 100 checks short.
        controller = createDawController(
            facade, {.checkInterval = checkInterval, .retryDelay = 1ms, .readinessCheckLimit = 100});
        // States are pushed to events by enum name, so a delivered "connected" can be compared by
        // position with call names such as "registerConnection".
        m_subscription = controller->connectionState().listen([this](const State& state) {
            states.push_back(state);
            events.push_back(std::string(enumName(state)));
        });
        // Facade calls go into the same list as states, which gives one timeline of both.
        facade->onCall = [this](const FakeCall& call) { events.push_back(call.operation); };
    }

    // Every isHostReady call counts here, whether it came from connecting, a direct check or
    // monitoring.
    int checks() const { return countOf(facade->operations(), "isHostReady"); }
    int registrations() const { return countOf(facade->operations(), "registerConnection"); }

    // Shared with the controller. A test may replace it before calling makeController, as the
    // registration cases do.
    std::shared_ptr<RecordingDAWFacade> facade = std::make_shared<RecordingDAWFacade>();
    std::unique_ptr<DAWConnectionControllerImpl> controller;
    std::vector<State> states;
    std::vector<std::string> events; // facade calls and delivered states, in order
    int uncaughtErrors = 0;

private:
    // Holds the listener registered in makeController; calling makeController again replaces it.
    Subscription m_subscription;
    UncaughtErrorHandler m_previousHandler;
};

TEST_F(DAWConnectionControllerTest, ReadyAtOnceConnectsWithOneCheck)
{
    makeController();
    EXPECT_TRUE(run(controller->connectToDaw()));
    EXPECT_EQ(facade->operations(), (std::vector<std::string>{"init", "isHostReady", "registerConnection"}));
    // Pumping events before the last check lets any queued state delivery arrive, so an empty list
    // means no state was published.
    processEvents();
    EXPECT_TRUE(states.empty()) << "connecting publishes no state";
}

TEST_F(DAWConnectionControllerTest, ReadyAfterThreeChecks)
{
    makeController();
    // Three queued answers, used one per check: a false value, a failure, then true.
    facade->script("isHostReady", FakeAnswer::withValue(false));
    facade->script("isHostReady", FakeAnswer::failure("Pro Tools is busy"));
    facade->script("isHostReady", FakeAnswer::withValue(true));
    LogCapture log;
    EXPECT_TRUE(run(controller->connectToDaw()));
    EXPECT_EQ(checks(), 3);
    EXPECT_EQ(facade->operations().back(), "registerConnection");
    // A success that reports false has no user error, and the log shows it as null; the failure
    // logs its own user error text.
    EXPECT_EQ(log.countLinesStartingWith("❌ Host is not ready: null"), 1);
    EXPECT_EQ(log.countLinesStartingWith("❌ Host is not ready: "
                                         + *CommandResult<bool>::failure("Pro Tools is busy").userError()),
              1);
}

TEST_F(DAWConnectionControllerTest, NeverReadyGivesUpAfterTheLimitWithoutRegistering)
{
    makeController();
    // A standing false never runs out, so connecting stops only at the 100-check limit: 100
    // not-ready lines, one give-up line, and no registration.
    facade->always("isHostReady", FakeAnswer::withValue(false));
    LogCapture log;
    EXPECT_FALSE(run(controller->connectToDaw()));
    EXPECT_EQ(checks(), 100);
    EXPECT_EQ(registrations(), 0);
    EXPECT_EQ(log.countLinesStartingWith("❌ Host is not ready: "), 100);
    EXPECT_EQ(log.countLinesStartingWith("❌ ProTools is not ready"), 1);
}

TEST_F(DAWConnectionControllerTest, BridgeThatDoesNotStartStopsEverything)
{
    makeController();
    // When init returns false, no readiness check or registration follows.
    facade->initResult = false;
    LogCapture log;
    EXPECT_FALSE(run(controller->connectToDaw()));
    EXPECT_EQ(facade->operations(), std::vector<std::string>{"init"});
    EXPECT_TRUE(log.contains("❌ Failed to initialize DAW"));
}

TEST_F(DAWConnectionControllerTest, RefusedRegistrationFails)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        std::string logged;
    };
    const Case cases[] = {
        {"failure", FakeAnswer::failure("PTSL refused"),
         "❌ Failed to register connection: " + *CommandResult<bool>::failure("PTSL refused").userError()},
        {"success with false", FakeAnswer::withValue(false), "❌ Failed to register connection: null"},
    };
    for (const auto& c : cases) {
        // A fresh facade for each case keeps the previous case's queue and call log out of this
        // one; makeController then rebuilds the controller and subscription around it.
        facade = std::make_shared<RecordingDAWFacade>();
        makeController();
        facade->script("registerConnection", c.answer);
        LogCapture log;
        EXPECT_FALSE(run(controller->connectToDaw())) << c.name;
        EXPECT_EQ(log.countLinesStartingWith(c.logged), 1) << c.name << "\n" << log.text();
    }
}

TEST_F(DAWConnectionControllerTest, ErrorsWhileConnectingReachTheCaller)
{
    makeController();
    // An exception answer becomes a thrown AppError, which connectToDaw passes to the caller
    // instead of turning it into false.
    facade->script("isHostReady", FakeAnswer::exception("bridge gone"));
    EXPECT_THROW(run(controller->connectToDaw()), AppError);

    // The first call used up the isHostReady exception, so this run passes its check with the
    // default true and throws at registration.
    facade->script("registerConnection", FakeAnswer::exception("bridge gone"));
    EXPECT_THROW(run(controller->connectToDaw()), AppError);
}

TEST_F(DAWConnectionControllerTest, IsHostReadyIsOneCheck)
{
    makeController();
    // No init is recorded, because a single check calls only isHostReady: first the default true,
    // then the queued false.
    EXPECT_TRUE(run(controller->isHostReady()));
    facade->script("isHostReady", FakeAnswer::withValue(false));
    EXPECT_FALSE(run(controller->isHostReady()));
    EXPECT_EQ(facade->operations(), (std::vector<std::string>{"isHostReady", "isHostReady"}));
}

TEST_F(DAWConnectionControllerTest, MonitoringPublishesEachCheck)
{
    makeController();
    facade->script("isHostReady", FakeAnswer::withValue(true));
    facade->script("isHostReady", FakeAnswer::withValue(false));
    facade->script("isHostReady", FakeAnswer::exception("bridge gone"));
    facade->script("isHostReady", FakeAnswer::failure("not running"));
    // With an hour's interval, each of the four checks comes from a startMonitoring call itself,
    // in the order of the queued answers: true gives connected, while false, an exception and a
    // failure each give disconnected.
    for (int i = 0; i < 4; ++i)
        controller->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return states.size() == 4; }));
    EXPECT_EQ(states, (std::vector<State>{State::connected, State::disconnected, State::disconnected,
                                          State::disconnected}));
    EXPECT_EQ(uncaughtErrors, 0) << "a check never fails outward";
    EXPECT_EQ(registrations(), 0) << "nothing was initialised, so nothing to register";
}

TEST_F(DAWConnectionControllerTest, StartingMonitoringTwiceLeavesOneTimer)
{
    // Fifty minutes keeps the timer from firing during the test and is distinct enough to check as
    // the interval.
    makeController(50min);
    controller->startMonitoring();
    controller->startMonitoring();
    processEvents();
    // The timer is a child QObject of the controller, so findChildren shows whether the second
    // call added another one.
    const auto timers = controller->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers.front()->isActive());
    EXPECT_EQ(timers.front()->intervalAsDuration(), 50min);
    EXPECT_EQ(checks(), 2) << "each call checks once at once";
}

TEST_F(DAWConnectionControllerTest, ALateListenerHearsOnlyLaterStates)
{
    makeController();
    controller->startMonitoring();
    processEvents();
    std::vector<State> late;
    // The listener subscribes after the first check has been delivered, and nothing earlier is
    // replayed to it.
    auto subscription = controller->connectionState().listen([&](const State& state) { late.push_back(state); });
    processEvents();
    EXPECT_TRUE(late.empty());
    facade->script("isHostReady", FakeAnswer::withValue(false));
    // A new immediate check answered with the queued false is the first state the late listener
    // hears.
    controller->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return !late.empty(); }));
    EXPECT_EQ(late, std::vector<State>{State::disconnected});
}

TEST_F(DAWConnectionControllerTest, TheTimerKeepsChecking)
{
    makeController(1ms);
    controller->startMonitoring();
    // Waits for at least five states from timer ticks alone, with the facade answering true by
    // default.
    ASSERT_TRUE(waitUntil([&] { return states.size() >= 5; }));
    EXPECT_EQ(uncaughtErrors, 0);
}

TEST_F(DAWConnectionControllerTest, ProToolsComingBackIsRegisteredBeforeConnected)
{
    makeController(1ms);
    ASSERT_TRUE(run(controller->connectToDaw()));
    controller->startMonitoring();
    // connectToDaw registered once, and the first monitored checks still see a ready host, which
    // must not add a second registration.
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && states.back() == State::connected; }));
    EXPECT_EQ(registrations(), 1) << "a registered link is not registered again";

    // A standing false makes the next ticks publish disconnected.
    facade->always("isHostReady", FakeAnswer::withValue(false));
    ASSERT_TRUE(waitUntil([&] { return states.back() == State::disconnected; }));

    // Marks where the recovery begins in the combined timeline, so only later calls and states are
    // compared.
    const auto restartedAt = events.size();
    facade->always("isHostReady", FakeAnswer::withValue(true));
    ASSERT_TRUE(waitUntil([&] { return states.back() == State::connected; }));
    // Letting more than twenty states build up gives later ticks the chance to register again,
    // which the count of two would catch.
    ASSERT_TRUE(waitUntil([&] { return states.size() > 20; }));

    EXPECT_EQ(registrations(), 2);
    const std::vector<std::string> after(events.begin() + static_cast<std::ptrdiff_t>(restartedAt), events.end());
    const auto registered = std::find(after.begin(), after.end(), "registerConnection");
    const auto connected = std::find(after.begin(), after.end(), "connected");
    ASSERT_NE(registered, after.end());
    // Positions are taken within the events after the recovery, where calls and states share one
    // timeline.
    EXPECT_LT(registered - after.begin(), connected - after.begin()) << "registered before connected";
}

TEST_F(DAWConnectionControllerTest, AFailedReRegistrationStaysDisconnectedAndTriesAgain)
{
    makeController(1ms);
    ASSERT_TRUE(run(controller->connectToDaw()));
    facade->always("isHostReady", FakeAnswer::withValue(false));
    controller->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && states.back() == State::disconnected; }));

    LogCapture log;
    // Marks where the states after recovery begin.
    const auto backAt = states.size();
    // Queued before the host turns ready, so the first re-registration fails with a failure, the
    // second with an exception, and the third uses the default success.
    facade->script("registerConnection", FakeAnswer::failure("PTSL refused"));
    facade->script("registerConnection", FakeAnswer::exception("bridge gone"));
    facade->always("isHostReady", FakeAnswer::withValue(true));
    ASSERT_TRUE(waitUntil([&] { return states.back() == State::connected; }));

    const std::vector<State> after(states.begin() + static_cast<std::ptrdiff_t>(backAt), states.end());
    const auto firstConnected = std::find(after.begin(), after.end(), State::connected) - after.begin();
    EXPECT_GE(firstConnected, 2) << "the two failed registrations publish disconnected";
    // One registration from connectToDaw, plus the two failed attempts and the successful third
    // one.
    EXPECT_EQ(registrations(), 4);
    EXPECT_EQ(log.countLinesStartingWith("❌ Failed to register connection: "), 2);
    // The exception from the second attempt is handled and logged inside monitoring, so it never
    // reaches the uncaught handler.
    EXPECT_EQ(uncaughtErrors, 0);
}

TEST_F(DAWConnectionControllerTest, MonitoringLeavesRegistrationToAConnectionUnderWay)
{
    makeController(1ms);
    facade->always("isHostReady", FakeAnswer::withValue(false));
    controller->startMonitoring();

    bool connected = false;
    bool done = false;
    // The lambda captures nothing and takes pointers as parameters, because a coroutine frame
    // keeps its parameters but not the lambda's captures.
    auto connecting = [](DAWConnectionControllerImpl* c, bool* result, bool* finished) -> QCoro::Task<void> {
        *result = co_await c->connectToDaw();
        *finished = true;
    };
    // The task object is kept for the rest of the test while the connection runs alongside
    // monitoring.
    auto task = connecting(controller.get(), &connected, &done);
    // Waits for at least ten checks from both loops while the host is still not ready, so
    // connecting is in the middle of its retries when readiness flips.
    ASSERT_TRUE(waitUntil([&] { return checks() >= 10; }));
    facade->always("isHostReady", FakeAnswer::withValue(true));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(waitUntil([&] { return states.size() > 20 && states.back() == State::connected; }));
    EXPECT_TRUE(connected);
    // Only connectToDaw's own registration happens; monitoring also saw the ready host but left
    // the registering to it.
    EXPECT_EQ(registrations(), 1);
}

TEST_F(DAWConnectionControllerTest, GivingUpThenSeeingProToolsRegistersFirst)
{
    // Pro Tools started after connecting gave up: the link is not registered yet.
    makeController(1ms);
    // Connecting runs all 100 checks and returns false without registering.
    facade->always("isHostReady", FakeAnswer::withValue(false));
    ASSERT_FALSE(run(controller->connectToDaw()));
    facade->always("isHostReady", FakeAnswer::withValue(true));
    controller->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return states.size() > 5; }));
    EXPECT_EQ(registrations(), 1);
    // The first monitored check already sees a ready host, so no disconnected state is published
    // before connected.
    EXPECT_EQ(states.front(), State::connected);
    const auto registered = std::find(events.begin(), events.end(), "registerConnection");
    const auto connected = std::find(events.begin(), events.end(), "connected");
    // Calls and states share one timeline here, so registerConnection's index must be below
    // connected's.
    EXPECT_LT(registered - events.begin(), connected - events.begin());
}

// Answers readiness only after a while, so a check is still under way when the test moves on.
class SlowFacade final : public RecordingDAWFacade {
public:
    // Counts the checks that ran to the end after the delay.
    int finished = 0;
    // Overrides the recording version, so these checks are neither logged nor scripted; each one
    // succeeds with true after 20 ms.
    QCoro::Task<CommandResult<bool>> isHostReady(ProgressCallback) override
    {
        co_await delay(20ms);
        ++finished;
        co_return CommandResult<bool>::success(true);
    }
};

TEST_F(DAWConnectionControllerTest, DestroyingTheControllerWithACheckUnderWayIsSafe)
{
    auto slow = std::make_shared<SlowFacade>();
    // Uses its own controller rather than the fixture's, with an hour's interval so only the
    // immediate check starts.
    auto doomed = createDawController(slow, {.checkInterval = 1h});
    doomed->startMonitoring();
    // Destroyed while that check is still waiting on its 20 ms delay.
    doomed.reset();
    // The check still completes once, and the later events raise nothing uncaught.
    ASSERT_TRUE(waitUntil([&] { return slow->finished == 1; }));
    processEvents();
    EXPECT_EQ(uncaughtErrors, 0);
}

TEST(DAWConnectionState, TextForms)
{
    // The text form is the type name, a dot, then the enumerator name.
    EXPECT_EQ(toString(DAWConnectionState::connecting), "DAWConnectionState.connecting");
    // disconnected comes first in the enum's table order.
    EXPECT_EQ(enumValues<DAWConnectionState>().front(), DAWConnectionState::disconnected);
}

TEST(DAWConnectionControllerFactory, UsesTheUsualWaits)
{
    auto controller = createDawController(std::make_shared<RecordingDAWFacade>());
    // The defaults check every two seconds, retry after one second, and give up after 100 checks.
    EXPECT_EQ(controller->timings().checkInterval, 2s);
    EXPECT_EQ(controller->timings().retryDelay, 1s);
    EXPECT_EQ(controller->timings().readinessCheckLimit, 100);
    // No timer exists until monitoring starts.
    EXPECT_TRUE(controller->findChildren<QTimer*>().isEmpty());
}

} // namespace
} // namespace tandrel::test
