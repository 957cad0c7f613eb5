/*
 * Tests AudioLevelDataSource's input and output level streams. Each update is clamped into [0, 1],
 * with NaN and both infinities published as 0, and a value goes out only when it differs from the
 * last one on that stream. Delivery is not immediate, so the tests wait with test::waitUntil and
 * drain with test::processEvents before comparing the collected values.
 */
#include "realtime/AudioLevelDataSource.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tandrel::realtime {
namespace {

TEST(AudioLevelDataSource, PublishesEachLevelInZeroToOneWithNonNumbersAsSilence)
{
    struct Case {
        double in;
        double published;
    };
    // Above 1 clamps to 1 and below 0 to 0. NaN and both infinities become 0, so even +infinity is
    // not clamped to 1.
    const std::vector<Case> cases = {
        {0.25, 0.25}, {0.0, 0.0}, {1.0, 1.0}, {1.7, 1.0}, {-0.3, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
    };
    AudioLevelDataSource source;
    std::vector<double> input;
    std::vector<double> output;
    auto a = source.inputLevelStream().listen([&](const double& v) { input.push_back(v); });
    auto b = source.outputLevelStream().listen([&](const double& v) { output.push_back(v); });
    // Each case after a level none of them gives, so each one is a change.
    constexpr double kBetween = 0.5;
    // Each case yields two publications per stream, 0.5 and then the case's value, so the value
    // under test sits at index 2*i+1.
    for (const auto& c : cases) {
        source.updateInputLevel(kBetween);
        source.updateOutputLevel(kBetween);
        source.updateInputLevel(c.in);
        source.updateOutputLevel(c.in);
    }
    ASSERT_TRUE(test::waitUntil([&] { return input.size() == 2 * cases.size() && output.size() == 2 * cases.size(); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(input[2 * i + 1], cases[i].published) << "case " << i;
        EXPECT_EQ(output[2 * i + 1], cases[i].published) << "case " << i;
    }
}

// Silence measured every poll wakes nobody: a level goes out only when it changes, on each
// stream by itself, and the first one always goes.
TEST(AudioLevelDataSource, PublishesALevelOnlyWhenItDiffersFromTheOneBefore)
{
    AudioLevelDataSource source;
    std::vector<double> input;
    std::vector<double> output;
    auto a = source.inputLevelStream().listen([&](const double& v) { input.push_back(v); });
    auto b = source.outputLevelStream().listen([&](const double& v) { output.push_back(v); });
    // Trace: the first 0.0 goes out, its repeats drop, 0.3 goes out and its repeat drops. NaN
    // becomes 0.0 and goes out, the next 0.0 drops, 2.0 clamps to 1.0 and goes out, and the final
    // 1.0 drops. That leaves four values, compared after clamping.
    for (double level : {0.0, 0.0, 0.0, 0.3, 0.3, std::numeric_limits<double>::quiet_NaN(), 0.0, 2.0, 1.0})
        source.updateInputLevel(level);
    for (double level : {0.4, 0.4})
        source.updateOutputLevel(level);
    ASSERT_TRUE(test::waitUntil([&] { return input.size() >= 4 && output.size() >= 1; }));
    // Drains pending events so any extra publication shows up before the exact comparison.
    test::processEvents();
    EXPECT_EQ(input, (std::vector<double>{0.0, 0.3, 0.0, 1.0}));
    EXPECT_EQ(output, (std::vector<double>{0.4}));
}

} // namespace
} // namespace tandrel::realtime
