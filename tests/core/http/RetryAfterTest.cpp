/*
 * Checks Retry-After parsing. retryAfterWait turns a header value, either a count of seconds or an
 * HTTP date, into a wait clamped between zero and a cap in the caller's duration type, or nullopt
 * when the value does not parse. retryAfterSeconds gives the count without a cap.
 */
#include "core/http/RetryAfter.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace tandrel;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// So far ahead that the seconds until it exceed every cap used here.
constexpr const char* kFarDate = "Fri, 31 Dec 9999 23:59:59 GMT";
// The largest signed 64-bit value; as seconds it is more than milliseconds can hold.
constexpr const char* kLargestCount = "9223372036854775807";

TEST(RetryAfter, AWaitIsNeverPastTheCapNorNegative)
{
    // Surrounding spaces are trimmed, a past date waits zero, a negative cap gives zero, counts
    // past any cap saturate to it, and a sign, a word, an empty value or a date without its time
    // is refused.
    const struct {
        const char* value;
        milliseconds cap;
        std::optional<milliseconds> wait;
    } cases[] = {
        {"120", 300s, 120s},
        {" 7 ", 8000ms, 7000ms},
        {"0", 8000ms, 0ms},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 8000ms, 0ms}, // a date gone by
        {"120", 8000ms, 8000ms},
        {"2", 1500ms, 1500ms}, // past a cap that is not whole seconds
        {"1", 1500ms, 1000ms},
        {"5", -1ms, 0ms},
        {kFarDate, 8000ms, 8000ms},
        {kFarDate, 1h, 1h},
        {kLargestCount, 8000ms, 8000ms},
        {kLargestCount, milliseconds::max(), milliseconds::max()},
        {"99999999999999999999", 1h, 1h}, // past 64 bits
        {"soon", 8000ms, std::nullopt},
        {"-5", 8000ms, std::nullopt},
        {"", 8000ms, std::nullopt},
        {"Fri, 31 Dec 9999", 8000ms, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(retryAfterWait(QByteArray(c.value), c.cap), c.wait) << "\"" << c.value << "\" within " << c.cap.count();
}

TEST(RetryAfter, AWaitInSecondsIsCappedAsWell)
{
    EXPECT_EQ(retryAfterWait(QByteArray(kFarDate), seconds(300)), seconds(300));
    // Even the largest cap is met without overflow.
    EXPECT_EQ(retryAfterWait(QByteArray(kLargestCount), seconds::max()), seconds::max());
    EXPECT_EQ(retryAfterWait(QByteArray("42"), seconds(300)), seconds(42));
}

TEST(RetryAfter, TheCountIsReadAsTheServerWroteIt)
{
    EXPECT_EQ(retryAfterSeconds(kLargestCount), std::numeric_limits<std::int64_t>::max());
    // A count past 64 bits saturates to the largest value.
    EXPECT_EQ(retryAfterSeconds("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(retryAfterSeconds(kFarDate).value_or(0), std::int64_t{250'000'000'000});
    // Ten minutes from now: the seconds left, give or take the one that may pass while reading.
    const QByteArray soon = QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::RFC2822Date).toLatin1();
    const auto left = retryAfterSeconds(soon);
    ASSERT_TRUE(left.has_value()) << soon.toStdString();
    // 598 rather than 599 also allows for the date text dropping the fraction of the current
    // second.
    EXPECT_GE(*left, 598);
    EXPECT_LE(*left, 600);
}

} // namespace
