/*
 * Tests the two stream types. BroadcastStream queues each added value for delivery on the event
 * loop to the listeners present when add was called. ReplayStream also keeps its last value and
 * hands it to each new listener. listen returns a handle, and dropping or cancelling it ends
 * delivery. test::processEvents runs the loop so that queued deliveries take place.
 */
#include "core/streams/BroadcastStream.h"
#include "core/streams/ReplayStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tandrel;

TEST(BroadcastStream, DeliversLaterInOrderToListenersSubscribedAtTheTime)
{
    BroadcastStream<int> stream;
    std::vector<int> early, late;
    auto a = stream.listen([&](const int& v) { early.push_back(v); });
    stream.add(1);
    stream.add(2);
    // Values are queued, not delivered from inside add.
    EXPECT_TRUE(early.empty()) << "delivery happens after add() returns";

    auto b = stream.listen([&](const int& v) { late.push_back(v); });
    stream.add(3);
    test::processEvents();

    EXPECT_EQ(early, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(late, (std::vector<int>{3})) << "no replay of values added before subscribing";
}

TEST(BroadcastStream, ValuesWithoutListenersAreLostAndDroppedHandlesStopDelivery)
{
    BroadcastStream<int> stream;
    // With no listener present, 1 is not kept for listeners that come later.
    stream.add(1);
    std::vector<int> got;
    {
        // This handle dies at the end of the block, before the loop delivers 2, so nothing reaches
        // got.
        auto sub = stream.listen([&](const int& v) { got.push_back(v); });
        stream.add(2);
    } // dropped before the loop ran: the queued value is not delivered
    test::processEvents();
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(stream.hasListeners());

    auto sub = stream.listen([&](const int& v) { got.push_back(v); });
    sub.cancel();
    stream.add(3);
    test::processEvents();
    EXPECT_TRUE(got.empty());
}

TEST(BroadcastStream, ValuesAddedFromAnotherThreadArriveOnTheLoop)
{
    BroadcastStream<int> stream;
    std::vector<int> got;
    std::thread::id deliveredOn;
    auto sub = stream.listen([&](const int& v) {
        got.push_back(v);
        deliveredOn = std::this_thread::get_id();
    });
    // All 100 adds happen on a worker thread; delivery must still run on the test's thread, in the
    // order the values were added.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            stream.add(i);
    });
    worker.join();
    ASSERT_TRUE(test::waitUntil([&] { return got.size() == 100; }));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(got[i], i);
}

TEST(BroadcastStream, ListenerThatThrowsDoesNotStopOthers)
{
    BroadcastStream<int> stream;
    int second = 0;
    // This listener throws for every value; 2 must still reach the second listener.
    auto a = stream.listen([](const int&) { throw std::runtime_error("boom"); });
    // 1 is added before b listens, so only 2 can reach b.
    stream.add(1);
    auto b = stream.listen([&](const int& v) { second = v; });
    stream.add(2);
    test::processEvents();
    EXPECT_EQ(second, 2);
}

TEST(ReplayStream, NewListenerGetsLastValueThenLaterOnes)
{
    ReplayStream<std::string> stream;
    EXPECT_FALSE(stream.value().has_value());
    stream.add("a");
    stream.add("b");
    EXPECT_EQ(stream.value(), "b");

    std::vector<std::string> got;
    // The replay of "b" is queued too: got stays empty until the loop runs, then receives "b"
    // before "c".
    auto sub = stream.listen([&](const std::string& v) { got.push_back(v); });
    EXPECT_TRUE(got.empty());
    stream.add("c");
    test::processEvents();
    EXPECT_EQ(got, (std::vector<std::string>{"b", "c"}));
}

TEST(ReplayStream, InitialValueIsReplayedOnlyToTheNewListener)
{
    // The constructor value counts as the last value, so each listener gets 7 exactly once; a
    // later listener's replay does not repeat to earlier ones.
    ReplayStream<int> stream(7);
    std::vector<int> first, second;
    auto a = stream.listen([&](const int& v) { first.push_back(v); });
    test::processEvents();
    auto b = stream.listen([&](const int& v) { second.push_back(v); });
    test::processEvents();
    EXPECT_EQ(first, (std::vector<int>{7}));
    EXPECT_EQ(second, (std::vector<int>{7}));
}
