/*
 * Tests runDetached, which starts a coroutine task without awaiting it. Any exception escaping
 * that task goes to the handler installed with setUncaughtErrorHandler, and pendingDetachedCount
 * tracks the tasks still waiting. Each test installs a recording handler and puts back the one
 * that setUncaughtErrorHandler returned. test::run is also checked to hand back a task's value or
 * rethrow its exception.
 */
#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

QCoro::Task<int> failLater()
{
    co_await delay(std::chrono::milliseconds(1));
    throw std::runtime_error("late failure");
}

QCoro::Task<void> setLater(bool* flag)
{
    co_await delay(std::chrono::milliseconds(1));
    *flag = true;
}

} // namespace

TEST(RunDetached, EscapingErrorsReachTheUncaughtHandlerNotTheLoop)
{
    std::vector<std::string> reported;
    // The handler captures `reported` by reference, so the previous handler must be restored
    // before the vector goes out of scope.
    auto previous = setUncaughtErrorHandler([&](std::exception_ptr e) { reported.push_back(errorText(e)); });

    runDetached(failLater());
    bool done = false;
    runDetached(setLater(&done));
    // The second task finishing shows that the event loop kept running after the first task
    // failed.
    ASSERT_TRUE(test::waitUntil([&] { return done && reported.size() == 1; }));
    EXPECT_EQ(reported.front(), "late failure");

    setUncaughtErrorHandler(previous);
}

TEST(RunDetached, SynchronousThrowBeforeFirstSuspensionIsCaughtToo)
{
    std::vector<std::string> reported;
    auto previous = setUncaughtErrorHandler([&](std::exception_ptr e) { reported.push_back(errorText(e)); });
    // The lambda throws before any co_await, so the exception arises as soon as the coroutine body
    // first runs rather than later on the loop.
    runDetached([]() -> QCoro::Task<void> {
        throw StateError("at once");
        co_return;
    }());
    // Events are run before checking, so the report need not arrive inside runDetached itself.
    test::processEvents();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), "at once");
    setUncaughtErrorHandler(previous);
}

TEST(TestRun, ReturnsValuesAndRethrowsWhatATaskRaised)
{
    EXPECT_THROW(test::run(failLater()), std::runtime_error);
    EXPECT_THROW(test::run([]() -> QCoro::Task<void> {
                     co_await delay(std::chrono::milliseconds(1));
                     throw StateError("void failure");
                 }()),
                 StateError);
    bool done = false;
    test::run(setLater(&done));
    EXPECT_TRUE(done);
}

TEST(RunDetached, WaitingWorkIsCountedUntilItEndsHoweverItEnds)
{
    auto previous = setUncaughtErrorHandler([](std::exception_ptr) {});
    const auto before = pendingDetachedCount();

    bool done = false;
    runDetached(setLater(&done));
    runDetached(failLater());
    // Both delayed tasks count while they sit in their one-millisecond delay.
    EXPECT_EQ(pendingDetachedCount(), before + 2);
    runDetached([]() -> QCoro::Task<void> {
        throw StateError("at once");
        co_return;
    }());
    // The count is unchanged after the task that throws at once, so a task failing before it
    // suspends is not left counted.
    EXPECT_EQ(pendingDetachedCount(), before + 2);

    // The count returns to `before` for the task that completed and for the one that threw alike.
    ASSERT_TRUE(test::waitUntil([&] { return done && pendingDetachedCount() == before; }));
    setUncaughtErrorHandler(previous);
}
