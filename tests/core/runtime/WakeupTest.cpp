/*
 * Tests Wakeup. Its wait(limit) yields true if wake was called before or during the wait, and
 * false if the limit passes first. A wake after a timed-out wait still ends the next wait.
 */
#include "core/async/Wakeup.h"
#include "support/TestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace std::chrono_literals;

TEST(Wakeup, AWakeBeforeTheWaitIsKept)
{
    Wakeup wakeup;
    wakeup.wake();
    wakeup.wake();
    EXPECT_TRUE(test::run(wakeup.wait(1h)));
}

TEST(Wakeup, AWakeDuringTheWaitEndsIt)
{
    Wakeup wakeup;
    QTimer::singleShot(5ms, &wakeup, [&wakeup] { wakeup.wake(); });
    EXPECT_TRUE(test::run(wakeup.wait(1h)));
    EXPECT_TRUE(wakeup.isWoken());
}

TEST(Wakeup, TheLimitEndsAWaitNobodyWakes)
{
    Wakeup wakeup;
    EXPECT_FALSE(test::run(wakeup.wait(5ms)));
    // A later wake still counts for the next wait.
    wakeup.wake();
    EXPECT_TRUE(test::run(wakeup.wait(5ms)));
}
