/*
 * Tests the click wait that the window manager uses to tell a button click from a plain focus
 * change. Each test uses a fixed clock, and all but the last use hand-fired timers. A wait ends in
 * one of three ways. It ends with no click when its timer fires, and with the click time when a
 * click comes first. It ends as replaced when a new wait starts, and only a run-out wait is
 * expected not to drop the focus change. A click with no wait is only recorded, and the default
 * controller uses a real timer.
 */
#include "WindowFakes.h"

#include "presentation/window/PreventFromResizeClickController.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using Outcome = PreventFromResizeClickController::NextClick::Outcome;

namespace {

// A fixed clock lets the click times be compared exactly.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

TEST(ClickWait, RunsOutWithoutAClick)
{
    ManualTimers timers;
    PreventFromResizeClickController controller(timers.starter(), [] { return kNow; });
    auto wait = controller.waitForNextClick();
    EXPECT_TRUE(controller.hasPendingWait());
    timers.fireAll();
    const auto result = run(std::move(wait));
    EXPECT_EQ(result.outcome, Outcome::noClick);
    EXPECT_FALSE(result.dropsFocusChange());
    EXPECT_FALSE(controller.hasPendingWait());
}

TEST(ClickWait, AClickInTimeGivesItsTime)
{
    ManualTimers timers;
    PreventFromResizeClickController controller(timers.starter(), [] { return kNow; });
    auto wait = controller.waitForNextClick();
    // The click ends the wait at once, without any timer firing.
    controller.onActionButtonClick();
    const auto result = run(std::move(wait));
    EXPECT_EQ(result.outcome, Outcome::clicked);
    EXPECT_EQ(result.clickTime, kNow);
    EXPECT_EQ(controller.lastClickTime(), kNow);
    // The timer firing later changes nothing.
    timers.fireAll();
    EXPECT_FALSE(controller.hasPendingWait());
}

TEST(ClickWait, AReplacedWaitEndsAndItsTimerDoesNotCutTheNextShort)
{
    ManualTimers timers;
    PreventFromResizeClickController controller(timers.starter(), [] { return kNow; });
    auto first = controller.waitForNextClick();
    ASSERT_EQ(timers.pending.size(), 1u);
    // The first wait's timer is kept aside so that it can be fired after the second wait has
    // begun.
    auto firstTimer = std::move(timers.pending.front());
    timers.pending.clear();
    auto second = controller.waitForNextClick();
    EXPECT_EQ(run(std::move(first)).outcome, Outcome::replaced);
    // The stale timer of the replaced wait must leave the second wait pending.
    firstTimer();
    EXPECT_TRUE(controller.hasPendingWait());
    controller.onActionButtonClick();
    EXPECT_EQ(run(std::move(second)).outcome, Outcome::clicked);
}

TEST(ClickWait, AClickWithoutAWaitIsOnlyRecorded)
{
    // No timer starter is given, since no wait is started.
    PreventFromResizeClickController controller({}, [] { return kNow; });
    EXPECT_FALSE(controller.lastClickTime());
    controller.onActionButtonClick();
    EXPECT_EQ(controller.lastClickTime(), kNow);
}

TEST(ClickWait, RealTimerRunsOutOnItsOwn)
{
    // Default construction uses a real timer, so run returns only once it runs out.
    PreventFromResizeClickController controller;
    const auto result = run(controller.waitForNextClick());
    EXPECT_EQ(result.outcome, Outcome::noClick);
}

} // namespace
