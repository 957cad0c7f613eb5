/*
 * Converts between date-time text and IsoDateTime, a wall-clock reading in microseconds plus a UTC
 * flag. parse walks the text once with a Cursor, checking date, optional time, fraction and zone
 * in that order, and throws FormatError through invalid at the first mismatch. An offset is
 * subtracted, so the result is UTC. toText formats a reading back through civilFromDays, the
 * inverse of daysFromCivil.
 */
#include "IsoDateTime.h"

#include "core/errors/AppError.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>

namespace tandrel {

namespace {

using namespace std::chrono;

struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    bool take(char c)
    {
        if (!done() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Exactly `digits` digits.
    std::optional<int> number(std::size_t digits)
    {
        // All or nothing: on a short text or a non-digit, at stays where it was; for "2024-03",
        // number(4) gives 2024 and moves at to 4.
        if (at + digits > text.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at += digits;
        return value;
    }
};

[[noreturn]] void invalid(std::string_view text)
{
    // At most 64 characters of the input go into the message, so a huge value keeps the error
    // short.
    std::string shown(text.substr(0, 64));
    throw FormatError("Invalid date format " + shown);
}

} // namespace

IsoDateTime IsoDateTime::utc(system_clock::time_point time)
{
    return {duration_cast<microseconds>(time.time_since_epoch()), true};
}

IsoDateTime IsoDateTime::local(system_clock::time_point time)
{
    // floor keeps time - seconds in [0, 1 s) even before 1970, so the fraction added back is never
    // negative.
    const auto seconds = floor<std::chrono::seconds>(time);
    const std::time_t t = system_clock::to_time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The local calendar fields are rebuilt as if they were UTC, so wallClock holds the local
    // reading itself; the result has utc false.
    const auto day = sys_days(year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday);
    const auto wall = day + hours(tm.tm_hour) + minutes(tm.tm_min) + std::chrono::seconds(tm.tm_sec);
    return {duration_cast<microseconds>(wall.time_since_epoch()) + duration_cast<microseconds>(time - seconds), false};
}

IsoDateTime IsoDateTime::parse(std::string_view text)
{
    Cursor c{text};
    // A leading minus gives a negative year, still exactly four digits, as in "-0044-03-15".
    const bool negativeYear = c.take('-');
    const auto y = c.number(4);
    if (!y || !c.take('-'))
        invalid(text);
    const auto mo = c.number(2);
    if (!mo || !c.take('-'))
        invalid(text);
    const auto d = c.number(2);
    if (!d)
        invalid(text);
    const year_month_day date{year(negativeYear ? -*y : *y), month(static_cast<unsigned>(*mo)),
                              day(static_cast<unsigned>(*d))};
    // ok() rejects a day the month lacks, such as 2023-02-29.
    if (!date.ok())
        invalid(text);

    int h = 0, mi = 0, s = 0;
    long long micros = 0;
    bool utc = false;
    minutes offset{0};
    // Without T, t or a space only the end of text may follow, and the bare date reads as local
    // midnight since utc stays false.
    if (c.take('T') || c.take('t') || c.take(' ')) {
        const auto hh = c.number(2);
        if (!hh || !c.take(':'))
            invalid(text);
        const auto mm = c.number(2);
        if (!mm)
            invalid(text);
        h = *hh;
        mi = *mm;
        if (c.take(':')) {
            const auto ss = c.number(2);
            if (!ss)
                invalid(text);
            s = *ss;
            if (c.take('.') || c.take(',')) {
                // Up to six digits count; more are read and dropped.
                std::size_t digits = 0;
                // ".5" reads micros 5, which the padding loop turns into 500000; ".1234567" keeps
                // 123456 and drops the 7.
                while (!c.done() && c.text[c.at] >= '0' && c.text[c.at] <= '9') {
                    if (digits < 6)
                        micros = micros * 10 + (c.text[c.at] - '0');
                    ++digits;
                    ++c.at;
                }
                if (digits == 0)
                    invalid(text);
                for (std::size_t i = digits; i < 6; ++i)
                    micros *= 10;
            }
        }
        // Hour 24 and second 60 are refused.
        if (h > 23 || mi > 59 || s > 59)
            invalid(text);
        if (c.take('Z') || c.take('z')) {
            utc = true;
        } else if (!c.done() && (c.text[c.at] == '+' || c.text[c.at] == '-')) {
            const bool minus = c.text[c.at] == '-';
            ++c.at;
            const auto oh = c.number(2);
            if (!oh)
                invalid(text);
            // The colon is optional and the minutes may be absent: "+0200", "+02:00" and "+02" all
            // give 120 minutes.
            c.take(':');
            const auto om = c.done() ? std::optional<int>(0) : c.number(2);
            if (!om || *oh > 23 || *om > 59)
                invalid(text);
            offset = minutes((*oh * 60 + *om) * (minus ? -1 : 1));
            utc = true;
        }
    }
    if (!c.done())
        invalid(text);

    // "14:07+02:00" becomes 12:07 UTC; "-05:00" adds five hours.
    const auto wall = sys_days(date) + hours(h) + minutes(mi) + seconds(s) - offset;
    return {duration_cast<microseconds>(wall.time_since_epoch()) + microseconds(micros), utc};
}

std::string IsoDateTime::toText(char separator) const
{
    // floor keeps inDay in [0, one day) for negative readings: -1 µs gives 1969-12-31
    // 23:59:59.999999.
    const auto dayCount = floor<days>(wallClock_);
    const long long inDay = (wallClock_ - dayCount).count();
    std::int64_t y = 0;
    unsigned mo = 0, d = 0;
    civilFromDays(dayCount.count(), y, mo, d);
    const long long secs = inDay / 1000000;
    const long long micros = inDay % 1000000;
    char buffer[96];
    // The year is padded to four digits but longer years print in full, with a minus sign before
    // negative ones.
    std::snprintf(buffer, sizeof buffer, "%s%04lld-%02u-%02u%c%02lld:%02lld:%02lld.%03lld", y < 0 ? "-" : "",
                  static_cast<long long>(y < 0 ? -y : y), mo, d, separator, secs / 3600, secs / 60 % 60, secs % 60,
                  micros / 1000);
    std::string out = buffer;
    // 123000 µs prints .123 and 123456 µs prints .123456.
    if (micros % 1000 != 0) {
        std::snprintf(buffer, sizeof buffer, "%03lld", micros % 1000);
        out += buffer;
    }
    if (utc_)
        out += "Z";
    return out;
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years start in March so the leap day ends the year; 146097 is the day count of 400 Gregorian
    // years. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so mp 10 and 11 are January and February of the following year,
    // hence the increment below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

IsoDateTime JsonCodec<IsoDateTime>::read(const Json& v, std::string_view where)
{
    return IsoDateTime::parse(JsonCodec<std::string>::read(v, where));
}

} // namespace tandrel
