/*
 * Tests the conversion of signed epoch counts in seconds or milliseconds to clock time points. A
 * count the clock can hold converts exactly and comes back as the same number. A count it cannot
 * hold gives an empty result from timeFromEpochSeconds or timeFromEpochMillis, and a FormatError
 * from the require variants.
 */
#include "core/errors/AppError.h"
#include "core/time/EpochTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace tandrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

TEST(EpochTime, CountsInsideTheClocksRangeConvertExactly)
{
    // 9'223'372'036 seconds is the largest count in these cases that converts; 9'223'372'037 in
    // the next test does not.
    for (std::int64_t s : {std::int64_t{0}, std::int64_t{1'700'000'000}, std::int64_t{-1}, std::int64_t{9'223'372'036}}) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(timeFromEpochSeconds(s));
        EXPECT_EQ(std::chrono::duration_cast<seconds>(timeFromEpochSeconds(s)->time_since_epoch()).count(), s);
    }
    ASSERT_TRUE(timeFromEpochMillis(1'700'000'000'123));
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(timeFromEpochMillis(1'700'000'000'123)->time_since_epoch()).count(),
              1'700'000'000'123);
}

TEST(EpochTime, CountsOutsideItGiveNothingOrANamedError)
{
    for (std::int64_t s : {std::int64_t{99'999'999'999'999'999}, std::int64_t{-99'999'999'999'999'999},
                           std::int64_t{9'223'372'037}, kMax, kMin}) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(timeFromEpochSeconds(s));
        try {
            requireTimeFromEpochSeconds(s, "Stored created_at");
            ADD_FAILURE() << "no error";
        } catch (const FormatError& e) {
            // The error message must begin with the caller's label followed by the rejected count.
            EXPECT_EQ(std::string(e.what()).rfind("Stored created_at " + std::to_string(s), 0), 0u) << e.what();
        }
    }
    // Milliseconds have their own limit: 9'223'372'036'855 already falls outside it.
    for (std::int64_t ms : {kMax, kMin, std::int64_t{9'223'372'036'855}})
        EXPECT_FALSE(timeFromEpochMillis(ms)) << ms;
    EXPECT_THROW(requireTimeFromEpochMillis(kMax, "timestamp"), FormatError);
}

} // namespace
} // namespace tandrel
