// Reals in the text forms: the shortest text that reads back, never in exponent form.
#include "core/json/RealText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tandrel::json {
namespace {

TEST(RealText, NeverExponentFormAndAlwaysADigitAfterThePoint)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-05, "0.00001"},
        {5e-05, "0.00005"},
        {1e5, "100000.0"},
        {1e21, "1000000000000000000000.0"},
        {-0.0001, "-0.0001"},
        {0.1, "0.1"},
        {3.0, "3.0"},
        {-5.0, "-5.0"},
        {97.5, "97.5"},
        {0.0, "0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(realText(c.value), c.text) << c.text;
}

TEST(RealText, TheExtremesReadBackExactly)
{
    for (const double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min()}) {
        const std::string text = realText(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

TEST(RealText, ValuesWithoutDigitsUseTheCallersNames)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(realText(std::nan("")), "NaN");
    EXPECT_EQ(realText(inf), "Infinity");
    EXPECT_EQ(realText(-inf), "-Infinity");
    const NonFiniteNames upper{.nan = "NaN", .infinity = "INF", .negativeInfinity = "-INF"};
    EXPECT_EQ(realText(inf, upper), "INF");
    EXPECT_EQ(realText(-inf, upper), "-INF");
}

} // namespace
} // namespace tandrel::json
