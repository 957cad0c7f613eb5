/*
 * Implements the value types the API models hold: a Number that keeps whether it arrived as an
 * integer or a real, a JsonValue wrapper with deep equality, hashing and a quote-free text form,
 * and Date and DateTime read from ISO-8601 text. Every hash is masked to 29 bits and built from
 * hashText and hashInteger together with the header's hashCombine and hashFinish, so values that
 * compare equal (3 and 3.0, objects with reordered keys) also hash alike. Both date types share
 * one parser, parseIso, which fills IsoParts, and utcMicros turns those parts into microseconds
 * since the epoch. A process-wide indentation counter is raised and lowered by TextIndentScope
 * while nested text is written.
 */
#include "ModelValues.h"

#include "api/entity/IsoDateTime.h"
#include "core/json/JsonEquality.h"
#include "core/json/RealText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <cctype>
#include <cstring>
#include <optional>
#include <functional>
#include <limits>
#include <vector>

namespace tandrel::api {

std::uint32_t hashText(std::string_view text)
{
    // std::hash yields a size_t; the cast keeps its low 32 bits and the mask keeps 29, the width
    // hashCombine works in. Standard library string hashes are only required to be stable within
    // one run of the program.
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text)) & 0x1fffffff;
}

std::uint32_t hashInteger(std::int64_t value)
{
    const auto u = static_cast<std::uint64_t>(value);
    // Shifting by 29 and 58 folds bits 29 to 63 down into the low 29 bits before masking, so high
    // bits still change the result.
    return static_cast<std::uint32_t>((u ^ (u >> 29) ^ (u >> 58)) & 0x1fffffff);
}

// ---- text indentation ----

namespace {
// A plain global shared by all callers; TextIndentScope objects must nest, each destructor undoing
// exactly its own constructor's step.
int gTextIndent = 0;
}

int textIndent()
{
    return gTextIndent;
}

TextIndentScope::TextIndentScope()
{
    gTextIndent += 2;
}

TextIndentScope::~TextIndentScope()
{
    gTextIndent -= 2;
}

// ---- numbers ----

namespace {
// -2^63 is exactly representable as a double. The upper bound is 2^63 and is exclusive, because
// INT64_MAX rounds up to 2^63 as a double.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854775808.0;

bool wholeInInt64Range(double value)
{
    // Casting a double outside the int64 range is undefined in C++, so every cast below is guarded
    // by this test. For example, 3.0 passes, while 3.5, 1e19, NaN and infinity fail.
    return std::isfinite(value) && std::trunc(value) == value && value >= kInt64Low && value < kInt64High;
}
} // namespace

double Number::toDouble() const
{
    // Integers above 2^53 in magnitude lose precision when converted to double.
    return isInteger() ? static_cast<double>(integer()) : std::get<1>(value_);
}

bool operator==(const Number& a, const Number& b)
{
    if (a.isInteger() && b.isInteger())
        return a.integer() == b.integer();
    if (!a.isInteger() && !b.isInteger()) {
        const double x = std::get<1>(a.value_);
        const double y = std::get<1>(b.value_);
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    // Mixed case: the real must be whole and in range before it is cast. For example, 3 vs 3.0
    // gives 3 == 3, which is equal; 3 vs 3.5 fails the whole-number test; 3 vs 1e19 fails the
    // range test.
    const std::int64_t i = a.isInteger() ? a.integer() : b.integer();
    const double d = a.isInteger() ? std::get<1>(b.value_) : std::get<1>(a.value_);
    return wholeInInt64Range(d) && static_cast<std::int64_t>(d) == i;
}

std::uint32_t Number::hash() const
{
    if (isInteger())
        return hashInteger(integer());
    const double d = std::get<1>(value_);
    // A real with a whole value hashes as that integer, so that 3 and 3.0 hash alike.
    if (wholeInInt64Range(d))
        return hashInteger(static_cast<std::int64_t>(d));
    // Every NaN hashes to one fixed value, matching operator==, which treats any two NaNs as
    // equal.
    if (std::isnan(d))
        return 0x0badbeef & 0x1fffffff;
    // Non-whole finite reals and infinities hash by their raw bit pattern; memcpy reads those bits
    // without a value conversion.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return hashInteger(static_cast<std::int64_t>(bits));
}

std::string realText(double value)
{
    return json::realText(value, {.nan = "NaN", .infinity = "INF", .negativeInfinity = "-INF"});
}

std::string Number::toString() const
{
    return isInteger() ? std::to_string(integer()) : realText(std::get<1>(value_));
}

Json Number::toJson() const
{
    if (isInteger())
        return integer();
    // JSON numbers cannot express NaN or infinity, so these become the same three strings that
    // fromJson accepts, which lets such values round-trip.
    const double d = std::get<1>(value_);
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "INF" : "-INF";
    return d;
}

Result<Number> Number::fromJson(const Json& json)
{
    if (json.is_number_integer()) {
        // Unsigned values above INT64_MAX, such as 9223372036854775808, are rejected rather than
        // wrapped to negative.
        if (json.is_number_unsigned()
            && json.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return ModelError::typeMismatch("a number in the 64-bit range", json);
        return Number(json.get<std::int64_t>());
    }
    if (json.is_number_float()) {
        const double d = json.get<double>();
        // A non-finite float is refused here; only the three strings below can produce NaN or
        // infinity.
        if (!std::isfinite(d))
            return ModelError::typeMismatch("a finite number", json);
        return Number(d);
    }
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        // The string match is exact and case-sensitive, so "nan" or "Infinity" fall through to the
        // mismatch error.
        if (text == "NaN")
            return Number(std::numeric_limits<double>::quiet_NaN());
        if (text == "INF")
            return Number(std::numeric_limits<double>::infinity());
        if (text == "-INF")
            return Number(-std::numeric_limits<double>::infinity());
    }
    return ModelError::typeMismatch("a number", json);
}

// ---- JSON values ----

namespace {
// Unsigned values become reals so that those above INT64_MAX are not wrapped. A small unsigned
// value such as 5 becomes 5.0, which still hashes as the integer 5 because it is whole.
Number numberOf(const Json& value)
{
    if (value.is_number_float())
        return Number(value.get<double>());
    if (value.is_number_unsigned())
        return Number(static_cast<double>(value.get<std::uint64_t>()));
    return Number(value.get<std::int64_t>());
}
} // namespace

bool jsonDeepEquals(const Json& a, const Json& b)
{
    return json::deepEquals(a, b);
}

std::uint32_t jsonDeepHash(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        // A sum does not depend on the order of the members.
        std::uint32_t sum = 0x2f;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
            sum = 0x1fffffff & (sum + hashFinish(hashCombine(hashText(key), jsonDeepHash(member))));
        return sum;
    }
    case Json::value_t::array: {
        // Arrays are combined in element order, so [1,2] and [2,1] normally hash differently.
        std::uint32_t hash = 0x3b;
        for (const auto& element : value)
            hash = hashCombine(hash, jsonDeepHash(element));
        return hashFinish(hash);
    }
    case Json::value_t::string: return hashText(value.get_ref<const std::string&>());
    // The two booleans hash to two fixed, distinct values.
    case Json::value_t::boolean: return value.get<bool>() ? 1231 : 1237;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return numberOf(value).hash();
    // Null and any other type all hash to 0.
    default: return 0;
    }
}

int jsonDepth(const Json& value, int limit)
{
    // Scalars count 0, and each array or object adds one level to its deepest child; for example,
    // [[1]] gives 2. With limit 1, [[[ ]]] stops early and returns 2, so the result never exceeds
    // limit + 1, which is enough for a caller to detect the overflow.
    if (!value.is_structured())
        return 0;
    if (limit <= 0)
        return 1;
    int deepest = 0;
    for (const auto& element : value) {
        deepest = std::max(deepest, jsonDepth(element, limit - 1));
        if (deepest >= limit)
            break;
    }
    return deepest + 1;
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    return jsonDeepEquals(a.value_, b.value_);
}

std::uint32_t JsonValue::hash() const
{
    return jsonDeepHash(value_);
}

namespace {
void appendJsonText(const Json& value, std::string& out)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        // Keys are written without quotes or escaping, and strings are written verbatim, so this
        // text is meant for display and does not parse back as JSON.
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first)
                out += ", ";
            first = false;
            out += key;
            out += ": ";
            appendJsonText(member, out);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendJsonText(value[i], out);
        }
        out += ']';
        return;
    }
    case Json::value_t::string: out += value.get_ref<const std::string&>(); return;
    // Reals go through realText, so 3.0 prints as "3.0" rather than "3".
    case Json::value_t::number_float: out += realText(value.get<double>()); return;
    // Null, booleans and integers use the JSON library's own text form.
    default: out += tandrel::json::dumpSafe(value); return;
    }
}
} // namespace

void JsonValue::appendText(std::string& out) const
{
    appendJsonText(value_, out);
}

// ---- dates ----

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division truncates toward zero; one is subtracted when there is a remainder and the
    // signs differ. For example, floorDiv(-1, 86400000000) gives -1, the day before the epoch.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

struct IsoParts {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t micros = 0;
    bool hasTime = false;
    bool hasZone = false;
    int offsetMinutes = 0;
};

// Reads exactly `count` digits; `pos` and `out` change only on success. With at most six digits,
// the value cannot overflow an int.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out)
{
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

std::optional<IsoParts> parseIso(std::string_view text)
{
    IsoParts p;
    std::size_t pos = 0;
    bool negative = false;
    // A leading sign is accepted for expanded years; "-" makes the year negative.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::size_t yearDigits = 0;
    while (pos + yearDigits < text.size() && std::isdigit(static_cast<unsigned char>(text[pos + yearDigits])))
        ++yearDigits;
    // The year must have 4 to 6 digits; a 7-digit run is rejected, not split into parts.
    if (yearDigits < 4 || yearDigits > 6 || !readDigits(text, pos, yearDigits, p.year))
        return std::nullopt;
    if (negative)
        p.year = -p.year;
    // The separators are optional, so both "20250307" and "2025-03-07" parse.
    if (pos < text.size() && text[pos] == '-')
        ++pos;
    if (!readDigits(text, pos, 2, p.month))
        return std::nullopt;
    if (pos < text.size() && text[pos] == '-')
        ++pos;
    if (!readDigits(text, pos, 2, p.day))
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
        ++pos;
        p.hasTime = true;
        if (!readDigits(text, pos, 2, p.hour))
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':')
            ++pos;
        if (!readDigits(text, pos, 2, p.minute))
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':')
            ++pos;
        // Seconds are optional: "2025-03-07T12:30" parses with second 0.
        if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            if (!readDigits(text, pos, 2, p.second))
                return std::nullopt;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                // The first fractional digit is worth 100000 µs, so ".5" gives 500000. For
                // ".123456789", only the first six digits count (123456); the rest are consumed
                // and ignored.
                std::int64_t scale = 100000;
                std::size_t digits = 0;
                while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                    if (scale > 0) {
                        p.micros += (text[pos] - '0') * scale;
                        scale /= 10;
                    }
                    ++pos;
                    ++digits;
                }
                if (digits == 0)
                    return std::nullopt;
            }
        }
        // A zone is only looked for after a time, so a date-only text followed by "Z" fails the
        // end-of-text check.
        if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
            p.hasZone = true;
            ++pos;
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            const int sign = text[pos] == '-' ? -1 : 1;
            ++pos;
            int hours = 0, minutes = 0;
            if (!readDigits(text, pos, 2, hours))
                return std::nullopt;
            if (pos < text.size() && text[pos] == ':')
                ++pos;
            // Offset minutes are read only when text remains, so "+05" means 300 minutes, while
            // "+05:3" fails.
            if (pos < text.size())
                if (!readDigits(text, pos, 2, minutes))
                    return std::nullopt;
            p.hasZone = true;
            // For example, "-02:30" gives -150.
            p.offsetMinutes = sign * (hours * 60 + minutes);
        }
    }
    // Any trailing characters make the whole text invalid.
    if (pos != text.size())
        return std::nullopt;
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 24 || p.minute > 59 || p.second > 59)
        return std::nullopt;
    return p;
}

std::int64_t utcMicros(const IsoParts& p)
{
    const std::int64_t days = daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
    // `days` is int64, so the whole sum is computed in 64 bits even though the parts are int.
    const std::int64_t seconds = days * 86400 + p.hour * 3600 + p.minute * 60 + p.second;
    return seconds * 1000000 + p.micros;
}

std::string pad(std::int64_t value, int width)
{
    // The sign is split off before padding, so pad(-5, 2) gives "-05".
    std::string text = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

} // namespace

std::uint32_t Date::hash() const
{
    return hashInteger(year) ^ hashInteger(month) ^ hashInteger(day);
}

std::string Date::toString() const
{
    // Only the month and day are padded; the year comes straight from to_string.
    return std::to_string(year) + "-" + pad(month, 2) + "-" + pad(day, 2);
}

Result<Date> Date::parse(std::string_view text)
{
    const auto parts = parseIso(text);
    if (!parts)
        return ModelError::type("Invalid date format " + std::string(text.substr(0, 64)));
    // A non-zero offset moves the instant to UTC before the calendar day is taken. For example,
    // "2025-03-07T01:00+02:00" becomes 2025-03-06 23:00 UTC, giving the date 2025-03-06. floorDiv
    // keeps instants before 1970 on the earlier day.
    if (parts->hasZone && parts->offsetMinutes != 0) {
        const std::int64_t micros = utcMicros(*parts) - std::int64_t{parts->offsetMinutes} * 60 * 1000000;
        std::int64_t y = 0;
        unsigned m = 0, d = 0;
        civilFromDays(floorDiv(micros, 86400LL * 1000000), y, m, d);
        return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
    }
    return Date{parts->year, parts->month, parts->day};
}

std::uint32_t DateTime::hash() const
{
    // The instant and the UTC flag are both mixed in, since operator== compares both fields.
    return hashCombine(hashInteger(microsecondsSinceEpoch), isUtc ? 1 : 2);
}

std::string DateTime::toString() const
{
    return IsoDateTime::fromWallClock(std::chrono::microseconds(microsecondsSinceEpoch), isUtc).toText(' ');
}

std::string DateTime::toIso8601() const
{
    if (!isUtc)
        throw tandrel::ArgumentError("Must be in utc for serialization.");
    return IsoDateTime::fromWallClock(std::chrono::microseconds(microsecondsSinceEpoch), true).toIso8601();
}

Result<DateTime> DateTime::parse(std::string_view text)
{
    const auto parts = parseIso(text);
    if (!parts)
        return ModelError::type("Invalid date format " + std::string(text.substr(0, 64)));
    if (parts->hasZone)
        return DateTime{utcMicros(*parts) - std::int64_t{parts->offsetMinutes} * 60 * 1000000, true};
    // No zone: the text is local time.
    std::tm local{};
    local.tm_year = parts->year - 1900;
    local.tm_mon = parts->month - 1;
    local.tm_mday = parts->day;
    local.tm_hour = parts->hour;
    local.tm_min = parts->minute;
    local.tm_sec = parts->second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return DateTime{static_cast<std::int64_t>(seconds) * 1000000 + parts->micros, true};
}

} // namespace tandrel::api
