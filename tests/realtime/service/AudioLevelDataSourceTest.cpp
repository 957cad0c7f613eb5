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
    for (const auto& c : cases) {
        source.updateInputLevel(c.in);
        source.updateOutputLevel(c.in);
    }
    ASSERT_TRUE(test::waitUntil([&] { return input.size() == cases.size() && output.size() == cases.size(); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(input[i], cases[i].published) << "case " << i;
        EXPECT_EQ(output[i], cases[i].published) << "case " << i;
    }
}

} // namespace
} // namespace tandrel::realtime
