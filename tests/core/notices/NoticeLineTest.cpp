/*
 * Tests NoticeLine as process-wide state that joins posted problems, keyed by source, oldest
 * first, with " · ". A second post under the same source and text changes nothing. Withdrawing
 * removes an entry, and an unknown key is ignored. Listeners receive each new text on the thread
 * running the event loop, even when the post comes from another thread. A cancelled subscription
 * receives nothing, including a change already queued.
 */
#include "core/notices/NoticeLine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tandrel {
namespace {

struct NoticeLineTest : testing::Test {
    // Reset on both sides because the state is static: a post left by one test would change the
    // text and notifications the next one expects.
    void SetUp() override { NoticeLine::reset(); }
    void TearDown() override { NoticeLine::reset(); }
};

TEST_F(NoticeLineTest, ProblemsJoinOldestFirstAndGoWhenWithdrawn)
{
    std::vector<std::string> heard;
    auto subscription = NoticeLine::listen([&](const std::string& line) { heard.push_back(line); });

    NoticeLine::post("store", "Chat history cannot be saved");
    NoticeLine::post("config", "Part of the configuration could not be read");
    // Neither this repeat nor the unknown withdraw produces a notification, which is why exactly
    // three lines are heard: two posts and one withdraw.
    NoticeLine::post("store", "Chat history cannot be saved"); // the same again: no change
    EXPECT_EQ(NoticeLine::text(), "Chat history cannot be saved · Part of the configuration could not be read");
    NoticeLine::withdraw("store");
    NoticeLine::withdraw("unknown");
    EXPECT_EQ(NoticeLine::text(), "Part of the configuration could not be read");

    // Delivery is not assumed to happen inside post. Waiting for three lines and then processing
    // events once more lets any fourth, unexpected line arrive before the comparison.
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() == 3; }));
    test::processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"Chat history cannot be saved",
                                               "Chat history cannot be saved · Part of the configuration could not be read",
                                               "Part of the configuration could not be read"}));
}

TEST_F(NoticeLineTest, APostFromAnotherThreadIsHeardOnTheEventLoop)
{
    std::vector<std::string> heard;
    const auto loop = std::this_thread::get_id();
    bool onLoop = false;
    auto subscription = NoticeLine::listen([&](const std::string& line) {
        heard.push_back(line);
        onLoop = std::this_thread::get_id() == loop;
    });
    // The worker is joined before waiting, so the post has finished on the other thread and the
    // listener must still run on this one.
    std::thread([] { NoticeLine::post("store", "from the worker"); }).join();
    ASSERT_TRUE(test::waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), "from the worker");
    EXPECT_TRUE(onLoop);
}

TEST_F(NoticeLineTest, ACancelledListenerHearsNothingMore)
{
    int calls = 0;
    auto subscription = NoticeLine::listen([&](const std::string&) { ++calls; });
    NoticeLine::post("store", "one");
    subscription.cancel(); // the change already on its way is not delivered either
    // Flushes anything queued, so a delivery that slipped past the cancel would be counted.
    test::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace tandrel
