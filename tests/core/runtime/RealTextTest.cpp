// Reals in the text forms: the shortest text that reads back, never in exponent form.
#include "core/json/RealText.h"

#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace tandrel::json {
namespace {

// Fixed notation holds at both ends of the range: 1e21 gets all its digits, 1e-05 gets its leading
// zeros, and a whole number still ends in ".0".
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
    // These are the largest, the most negative, the smallest subnormal and the negative smallest
    // normal doubles, where the most digits or zeros are needed.
    for (const double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min()}) {
        const std::string text = realText(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        double back = 0;
        // from_chars ignores the locale, so the round trip tests the digits alone.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

TEST(RealText, ValuesWithoutDigitsUseTheCallersNames)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The defaults are "NaN", "Infinity" and "-Infinity"; a NonFiniteNames argument replaces them.
    EXPECT_EQ(realText(std::nan("")), "NaN");
    EXPECT_EQ(realText(inf), "Infinity");
    EXPECT_EQ(realText(-inf), "-Infinity");
    const NonFiniteNames upper{.nan = "NaN", .infinity = "INF", .negativeInfinity = "-INF"};
    EXPECT_EQ(realText(inf, upper), "INF");
    EXPECT_EQ(realText(-inf, upper), "-INF");
}

// One fixedRealText case: a value, the number of digits after the point, and the expected text.
struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

// What "%.*f" writes in the C locale: rounding halves to even, a sign kept on zero, no exponent.
const FixedCase kFixedCases[] = {
    {0.5 * 100.0, 1, "50.0"},
    {15.624, 2, "15.62"},
    {0.125, 2, "0.12"},
    {0.375, 2, "0.38"},
    {2.5, 0, "2"},
    {-0.0, 1, "-0.0"},
    {0.05, 6, "0.050000"},
    {-1234.5678, 3, "-1234.568"},
    {1e20, 2, "100000000000000000000.00"},
    {std::numeric_limits<double>::denorm_min(), 3, "0.000"},
    {std::numeric_limits<double>::infinity(), 2, "inf"},
    {-std::numeric_limits<double>::infinity(), 2, "-inf"},
    {std::nan(""), 1, "nan"},
};

// Reference text from snprintf, which follows the current LC_NUMERIC locale. 512 bytes leave room
// for the 309 integer digits of the largest double plus sign, point and decimals.
std::string printed(double value, int decimals)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

TEST(FixedRealText, WritesWhatPrintfWritesInTheCLocale)
{
    // The locale name is copied before switching, because the string setlocale returns may be
    // overwritten by the next call; the copy is used to restore the locale at the end.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    for (const auto& c : kFixedCases) {
        // Both the function and printf are checked against the table, so the table is known to
        // match what printf writes.
        EXPECT_EQ(fixedRealText(c.value, c.decimals), c.text);
        EXPECT_EQ(printed(c.value, c.decimals), c.text);
    }
    const double max = std::numeric_limits<double>::max();
    // At the extremes the expected text is taken from printf rather than written out.
    EXPECT_EQ(fixedRealText(max, 4), printed(max, 4));
    EXPECT_EQ(fixedRealText(-max, 0), printed(-max, 0));
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST(FixedRealText, KeepsThePointUnderADecimalComma)
{
    // DecimalCommaLocale switches to a locale with a decimal comma while it lives; without one the
    // test is skipped with its reason.
    test::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << comma.missing();
    // This confirms the comma locale is in effect, so the checks that follow show fixedRealText
    // does not follow it.
    EXPECT_EQ(printed(0.5, 1), "0,5") << "printf follows the locale";
    for (const auto& c : kFixedCases)
        EXPECT_EQ(fixedRealText(c.value, c.decimals), c.text);
    EXPECT_EQ(realText(0.5), "0.5");
}

} // namespace
} // namespace tandrel::json
