/*
 * Implements a timeline position held as a kind tag plus three integer slots (first_, second_,
 * third_) whose meaning depends on the kind: bar, beat and tick; minutes, seconds and
 * milliseconds; or a sample in the first slot alone. Text is parsed by kind-specific readers built
 * on a bounded integer reader. Minutes:seconds values read from text or JSON, or produced by
 * arithmetic, are normalised through a millisecond total, so equal instants hold equal fields.
 * Arithmetic and comparison require both operands to share a kind and otherwise throw
 * ArgumentError. Sums, differences and products go through overflow-checked helpers, and toString
 * writes texts that parse reads back.
 */
#include "TimelineLocation.h"

#include "core/errors/AppError.h"

#include <charconv>
#include <limits>
#include <tuple>

namespace tandrel {

namespace {

using Int = std::int64_t;
constexpr Int kMillisPerMinute = 60000;
constexpr Int kMillisPerSecond = 1000;

// The same set std::isspace accepts in the C locale, written out so it stays constexpr and
// independent of the locale.
constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Narrows the view without copying; text made only of white space becomes empty, which the readers
// then report as malformed.
constexpr std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// outOfRange is kept apart from malformed so that throwBadText can report overflow with its own
// message.
enum class NumberStatus { ok, malformed, outOfRange };

// Splits an optional leading sign off; true when it was a minus.
constexpr bool takeSign(std::string_view& text)
{
    // At most one sign is taken, so "--5" leaves "-5", whose minus is then rejected as a
    // non-digit.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// A whole decimal integer with an optional sign; white space around it is ignored. ASCII digits
// only, and a value past the 64-bit range is reported rather than wrapped. `minus` tells whether
// the text carried a minus, which a zero field cannot keep.
constexpr NumberStatus readInteger(std::string_view text, Int& out, bool& minus)
{
    text = trimmed(text);
    const bool negative = takeSign(text);
    minus = negative;
    if (text.empty())
        return NumberStatus::malformed;
    // The magnitude limit is 2^63 for a negative number and 2^63−1 otherwise, so the most negative
    // int64 reads while its positive counterpart is out of range.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::uint64_t{std::numeric_limits<Int>::max()};
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return NumberStatus::malformed;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The check happens before multiplying, so the accumulator never wraps. With limit 2^63−1
        // and magnitude 922337203685477580, digit 7 passes and gives exactly the maximum, while
        // digit 8 is out of range.
        if (magnitude > (limit - digit) / 10)
            return NumberStatus::outOfRange;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic avoids signed overflow at 2^63; converting that back to Int
    // yields the most negative value.
    out = negative ? static_cast<Int>(0 - magnitude) : static_cast<Int>(magnitude);
    return NumberStatus::ok;
}

// For fields whose sign needs no separate flag: bars, beats, ticks and samples.
constexpr NumberStatus readInteger(std::string_view text, Int& out)
{
    bool minus = false;
    return readInteger(text, out, minus);
}

// The digits after the point, as a fraction of a second: "5" is 500 ms, "25" 250 ms, "025" 25 ms.
constexpr NumberStatus readMillisecondFraction(std::string_view text, Int& out)
{
    text = trimmed(text);
    const bool negative = takeSign(text);
    // More than three digits is malformed rather than rounded, so "1:00.5000" fails.
    if (text.empty() || text.size() > 3)
        return NumberStatus::malformed;
    Int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return NumberStatus::malformed;
        value = value * 10 + (c - '0');
    }
    // Pads to thousandths: "5" is multiplied by ten twice to become 500.
    for (std::size_t i = text.size(); i < 3; ++i)
        value *= 10;
    out = negative ? -value : value;
    return NumberStatus::ok;
}

// The part of `text` up to the next separator, or all of it; `rest` is what follows the separator
// (or nothing when there was none).
constexpr std::string_view takePart(std::string_view& rest, char separator, bool& found)
{
    // With no separator, substr(0, npos) takes the whole text and rest becomes empty, so any later
    // part reads as empty and fails as malformed.
    const auto at = rest.find(separator);
    found = at != std::string_view::npos;
    const auto part = rest.substr(0, at);
    rest = found ? rest.substr(at + 1) : std::string_view{};
    return part;
}

// Outside text shown in a message: long texts are cut so an error never carries a whole document.
std::string quoted(std::string_view text)
{
    // A text of more than 64 bytes shows only its first 64, followed by an ellipsis.
    constexpr std::size_t kShown = 64;
    if (text.size() > kShown)
        return "\"" + std::string(text.substr(0, kShown)) + "…\"";
    return "\"" + std::string(text) + "\"";
}

// Only barsBeats, minutesSeconds and samples have readers. The other named kinds get fixed
// messages, and any other value uses its toString text.
[[noreturn]] void throwUnimplemented(TimelineLocationType type)
{
    switch (type) {
    case TimelineLocationType::feetFrames: throw ArgumentError("FeetFrames not implemented");
    case TimelineLocationType::timeCode: throw ArgumentError("TimeCode not implemented");
    case TimelineLocationType::ticks: throw ArgumentError("Ticks not implemented");
    case TimelineLocationType::frames: throw ArgumentError("Frames not implemented");
    case TimelineLocationType::seconds: throw ArgumentError("Seconds not implemented");
    default: break;
    }
    throw ArgumentError(toString(type) + " not implemented");
}

// Overflow gets a message that does not name the kind; every other failure names the form
// expected, as in "Invalid samples location: "12a"".
[[noreturn]] void throwBadText(std::string_view kind, std::string_view text, NumberStatus status)
{
    if (status == NumberStatus::outOfRange)
        throw ArgumentError("Timeline location out of range: " + quoted(text));
    throw ArgumentError("Invalid " + std::string(kind) + " location: " + quoted(text));
}

Int checkedAdd(Int a, Int b)
{
    Int result = 0;
    // The three checked helpers use the GCC/Clang overflow builtins and throw without quoting any
    // text; parse catches this to rethrow with the text.
    if (__builtin_add_overflow(a, b, &result))
        throw ArgumentError("Timeline location out of range");
    return result;
}

Int checkedSub(Int a, Int b)
{
    Int result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw ArgumentError("Timeline location out of range");
    return result;
}

Int checkedMul(Int a, Int b)
{
    Int result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throw ArgumentError("Timeline location out of range");
    return result;
}

// The millisecond total of minutes:seconds fields: the sign of the first negative field applies to
// the fields below it.
Int signedTotal(bool minutesNegative, bool secondsNegative, Int minutes, Int seconds, Int milliseconds)
{
    // For "-1:30.250", minutes -1 is negative: -60000 - 30000 - 250 = -90250. For "0:-30.500",
    // only seconds are negative: 0 + (-30000) - 500 = -30500.
    const Int fromMinutes = checkedMul(minutes, kMillisPerMinute);
    const Int fromSeconds = checkedMul(seconds, kMillisPerSecond);
    if (minutesNegative)
        return checkedSub(checkedSub(fromMinutes, fromSeconds), milliseconds);
    if (secondsNegative)
        return checkedSub(checkedAdd(fromMinutes, fromSeconds), milliseconds);
    return checkedAdd(checkedAdd(fromMinutes, fromSeconds), milliseconds);
}

void appendInteger(std::string& out, Int value)
{
    // 24 bytes holds any int64 in decimal, at most 20 characters including the sign.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Left-padded with zeros to `width` characters, the minus sign counted ("5" -> "05", "-5" -> "-5").
void appendPadded(std::string& out, Int value, std::size_t width)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const auto length = static_cast<std::size_t>(end - buffer);
    if (length < width)
        out.append(width - length, '0');
    out.append(buffer, end);
}

// Milliseconds after the point: three digits with the sign in front ("-050"), so the text reads
// back as the same fraction of a second.
void appendMilliseconds(std::string& out, Int value)
{
    if (value >= 0) {
        appendPadded(out, value, 3);
        return;
    }
    // The magnitude is taken unsigned so the most negative value does not overflow; for example,
    // -7 becomes "-007".
    const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    const auto length = static_cast<std::size_t>(end - buffer);
    out.push_back('-');
    if (length < 3)
        out.append(3 - length, '0');
    out.append(buffer, end);
}

// Only the kind tag is compared; the caller supplies a message naming the operation that was
// refused.
void requireSameKind(const TimelineLocation& a, const TimelineLocation& b, const char* message)
{
    if (a.type() != b.type())
        throw ArgumentError(message);
}

} // namespace

TimelineLocation TimelineLocation::fromBarBeat(Int bar, Int beat, Int tick)
{
    return {TimelineLocationType::barsBeats, bar, beat, tick};
}

// Stores the fields as given, with no normalisation; text, JSON and arithmetic go through
// fromMilliseconds instead, so their values come out in canonical form.
TimelineLocation TimelineLocation::fromMinutesSeconds(Int minutes, Int seconds, Int milliseconds)
{
    return {TimelineLocationType::minutesSeconds, minutes, seconds, milliseconds};
}

TimelineLocation TimelineLocation::fromSample(Int sample)
{
    // Samples use only the first slot; the other two are set to zero.
    return {TimelineLocationType::samples, sample, 0, 0};
}

TimelineLocation TimelineLocation::fromMilliseconds(Int total)
{
    // The magnitude as unsigned, so the most negative total has one too.
    const std::uint64_t magnitude = total < 0 ? 0 - static_cast<std::uint64_t>(total) : static_cast<std::uint64_t>(total);
    // For -90250 ms, magnitude 90250 gives 1 minute and a rest of 30250, that is 30 s and 250 ms;
    // the sign then goes on minutes, giving -1:30.250.
    auto minutes = static_cast<Int>(magnitude / kMillisPerMinute);
    const auto rest = static_cast<Int>(magnitude % kMillisPerMinute);
    auto seconds = rest / kMillisPerSecond;
    auto milliseconds = rest % kMillisPerSecond;
    // The sign lands on the highest non-zero field, which is where signedTotal looks for it. So
    // -30500 ms becomes 0, -30, 500 and prints "0:-30.500", which parses back to -30500.
    if (total < 0) {
        if (minutes > 0)
            minutes = -minutes;
        else if (seconds > 0)
            seconds = -seconds;
        else
            milliseconds = -milliseconds;
    }
    return fromMinutesSeconds(minutes, seconds, milliseconds);
}

// Each kind splits the text on its separators and reads the fields with the bounded integer
// reader. Failures are reported through throwBadText with the whole text quoted, and unsupported
// kinds throw through throwUnimplemented.
TimelineLocation TimelineLocation::parse(std::string_view text, TimelineLocationType type)
{
    NumberStatus status = NumberStatus::ok;
    bool found = false;
    switch (type) {
    case TimelineLocationType::minutesSeconds: {
        std::string_view rest = text;
        const auto minutesText = takePart(rest, ':', found);
        // Minutes end at the first colon; a text with no colon is malformed.
        if (!found)
            throwBadText("minutes:seconds", text, NumberStatus::malformed);
        auto secondsAndFraction = takePart(rest, ':', found);
        const auto secondsText = takePart(secondsAndFraction, '.', found);
        // The seconds must be followed by a point, so "1:30" without a fraction is malformed.
        if (!found)
            throwBadText("minutes:seconds", text, NumberStatus::malformed);
        const auto fractionText = takePart(secondsAndFraction, '.', found);
        Int minutes = 0, seconds = 0, milliseconds = 0;
        bool minutesMinus = false, secondsMinus = false;
        // Fields are read left to right, and the status of the first one that fails decides the
        // message.
        if ((status = readInteger(minutesText, minutes, minutesMinus)) != NumberStatus::ok
            || (status = readInteger(secondsText, seconds, secondsMinus)) != NumberStatus::ok
            || (status = readMillisecondFraction(fractionText, milliseconds)) != NumberStatus::ok)
            throwBadText("minutes:seconds", text, status);
        // "-0:30.000" is half a minute before zero: a minus on a zero field counts like the sign
        // of a negative one. The value is the split of the total, as the map reader gives it, so
        // a location compares equal however it was read ("0:80.000" is 1:20.000).
        const bool minutesNegative = minutes < 0 || minutesMinus;
        const bool secondsNegative = seconds < 0 || secondsMinus;
        Int total = 0;
        // Overflow in the total surfaces as an ArgumentError with no text; it is caught here and
        // rethrown with the text quoted.
        try {
            total = signedTotal(minutesNegative, secondsNegative, minutes, seconds, milliseconds);
        } catch (const ArgumentError&) {
            throwBadText("minutes:seconds", text, NumberStatus::outOfRange);
        }
        return fromMilliseconds(total);
    }
    case TimelineLocationType::barsBeats: {
        std::string_view rest = text;
        const auto barText = takePart(rest, '|', found);
        if (!found)
            throwBadText("bars|beats|ticks", text, NumberStatus::malformed);
        const auto beatText = takePart(rest, '|', found);
        if (!found)
            throwBadText("bars|beats|ticks", text, NumberStatus::malformed);
        const auto tickText = takePart(rest, '|', found);
        Int bar = 0, beat = 0, tick = 0;
        // Bars, beats and ticks are taken as written, with no range check or normalisation, so
        // "0|9|99999" is kept as it is.
        if ((status = readInteger(barText, bar)) != NumberStatus::ok
            || (status = readInteger(beatText, beat)) != NumberStatus::ok
            || (status = readInteger(tickText, tick)) != NumberStatus::ok)
            throwBadText("bars|beats|ticks", text, status);
        return fromBarBeat(bar, beat, tick);
    }
    case TimelineLocationType::samples: {
        Int sample = 0;
        // The whole text must be one integer, so "48000 samples" is malformed.
        if ((status = readInteger(text, sample)) != NumberStatus::ok)
            throwBadText("samples", text, status);
        return fromSample(sample);
    }
    default: throwUnimplemented(type);
    }
}

TimelineLocation TimelineLocation::parseAutoType(std::string_view text)
{
    // The kind is picked from the separators. A '|' is checked first and means bars|beats|ticks,
    // then a ':' means minutes:seconds. Anything else is read as samples, so a stray word fails as
    // a malformed samples location.
    if (text.find('|') != std::string_view::npos)
        return parse(text, TimelineLocationType::barsBeats);
    if (text.find(':') != std::string_view::npos)
        return parse(text, TimelineLocationType::minutesSeconds);
    return parse(text, TimelineLocationType::samples);
}

TimelineLocation TimelineLocation::origin(TimelineLocationType type)
{
    switch (type) {
    case TimelineLocationType::minutesSeconds: return fromMinutesSeconds(0, 0, 0);
    // Bars and beats count from 1, so the musical origin is 1|1|0 rather than all zeros.
    case TimelineLocationType::barsBeats: return fromBarBeat(1, 1, 0);
    case TimelineLocationType::samples: return fromSample(0);
    // Only the three readable kinds have an origin; any other kind throws, as in parse.
    default: throwUnimplemented(type);
    }
}

TimelineLocation TimelineLocation::min(const TimelineLocation& a, const TimelineLocation& b)
{
    requireSameKind(a, b, "Cannot compare different timeline location types");
    // When the two values are equal, a is returned; max likewise prefers a.
    return a <= b ? a : b;
}

TimelineLocation TimelineLocation::max(const TimelineLocation& a, const TimelineLocation& b)
{
    requireSameKind(a, b, "Cannot compare different timeline location types");
    return a >= b ? a : b;
}

TimelineLocation TimelineLocation::fromJson(const Json& json)
{
    const auto typeName = json::require<std::string>(json, "type");
    const auto type = enumFromName<TimelineLocationType>(typeName);
    // A name that is no enum value, or a kind that hasLocationKind rejects, raises a FormatError
    // rather than the ArgumentError that the text readers raise.
    if (!type || !hasLocationKind(*type))
        throw FormatError("Unknown value \"" + typeName + "\" for \"type\"");
    switch (*type) {
    case TimelineLocationType::barsBeats:
        return fromBarBeat(json::require<Int>(json, "bar"), json::require<Int>(json, "beat"),
                           json::require<Int>(json, "tick"));
    case TimelineLocationType::minutesSeconds: {
        // Normalised, so that every value read prints a text that reads back: 5000 ms as given
        // would print as "0:00.5000", which is no minutes:seconds text.
        const auto given = fromMinutesSeconds(json::require<Int>(json, "minutes"),
                                              json::require<Int>(json, "seconds"),
                                              json::require<Int>(json, "milliseconds"));
        return fromMilliseconds(given.totalMilliseconds());
    }
    // Every kind other than the two above reads its single "sample" member.
    default: return fromSample(json::require<Int>(json, "sample"));
    }
}

Int TimelineLocation::field(TimelineLocationType kind, Int value, const char* name) const
{
    // Every accessor goes through this check, so asking a samples location for its bar throws
    // StateError with its text, as in "The location 1024 has no bar".
    if (type_ != kind)
        throw StateError("The location " + toString() + " has no " + name);
    return value;
}

Int TimelineLocation::bar() const { return field(TimelineLocationType::barsBeats, first_, "bar"); }
Int TimelineLocation::beat() const { return field(TimelineLocationType::barsBeats, second_, "beat"); }
Int TimelineLocation::tick() const { return field(TimelineLocationType::barsBeats, third_, "tick"); }
Int TimelineLocation::minutes() const { return field(TimelineLocationType::minutesSeconds, first_, "minutes"); }
Int TimelineLocation::seconds() const { return field(TimelineLocationType::minutesSeconds, second_, "seconds"); }
Int TimelineLocation::milliseconds() const
{
    return field(TimelineLocationType::minutesSeconds, third_, "milliseconds");
}
Int TimelineLocation::sample() const { return field(TimelineLocationType::samples, first_, "sample"); }

Int TimelineLocation::totalMilliseconds() const
{
    // minutes() throws StateError unless the kind is minutes:seconds. The seconds' own sign is
    // tested, so a sign that fromMilliseconds put on the seconds when minutes are zero is
    // recovered.
    const Int minutes = this->minutes();
    return signedTotal(minutes < 0, second_ < 0, minutes, second_, third_);
}

std::string TimelineLocation::toString() const
{
    std::string out;
    out.reserve(24);
    switch (type_) {
    case TimelineLocationType::barsBeats:
        appendInteger(out, first_);
        out.push_back('|');
        appendInteger(out, second_);
        out.push_back('|');
        appendInteger(out, third_);
        break;
    case TimelineLocationType::minutesSeconds:
        appendInteger(out, first_);
        out.push_back(':');
        // Seconds are padded to two digits, so 1 minute, 5 seconds and 0 ms prints "1:05.000".
        appendPadded(out, second_, 2);
        out.push_back('.');
        appendMilliseconds(out, third_);
        break;
    // Samples, and any kind other than the two above, print the first slot alone.
    default: appendInteger(out, first_); break;
    }
    return out;
}

Json TimelineLocation::toJson() const
{
    Json out = Json::object();
    // The keys follow the kind and are the same members fromJson requires.
    out["type"] = std::string(enumName(type_));
    switch (type_) {
    case TimelineLocationType::barsBeats:
        out["bar"] = first_;
        out["beat"] = second_;
        out["tick"] = third_;
        break;
    case TimelineLocationType::minutesSeconds:
        out["minutes"] = first_;
        out["seconds"] = second_;
        out["milliseconds"] = third_;
        break;
    default: out["sample"] = first_; break;
    }
    return out;
}

TimelineLocation operator+(const TimelineLocation& a, const TimelineLocation& b)
{
    requireSameKind(a, b, "Cannot add different timeline location types");
    switch (a.type_) {
    case TimelineLocationType::barsBeats:
        // Only whole bars move: the right operand counts bars.
        return TimelineLocation::fromBarBeat(checkedAdd(a.first_, b.first_), a.second_, a.third_);
    case TimelineLocationType::minutesSeconds:
        // Adds the millisecond totals and normalises the result, so 0:45.000 + 0:30.000 is
        // 1:15.000.
        return TimelineLocation::fromMilliseconds(checkedAdd(a.totalMilliseconds(), b.totalMilliseconds()));
    default: return TimelineLocation::fromSample(checkedAdd(a.first_, b.first_));
    }
}

TimelineLocation operator-(const TimelineLocation& a, const TimelineLocation& b)
{
    requireSameKind(a, b, "Cannot subtract different timeline location types");
    switch (a.type_) {
    case TimelineLocationType::barsBeats:
        // Only bars are subtracted; a's beat and tick carry over unchanged, and a negative one in
        // a is refused.
        if (a.second_ < 0 || a.third_ < 0)
            throw ArgumentError("Beat or tick would be negative");
        return TimelineLocation::fromBarBeat(checkedSub(a.first_, b.first_), a.second_, a.third_);
    case TimelineLocationType::minutesSeconds:
        return TimelineLocation::fromMilliseconds(checkedSub(a.totalMilliseconds(), b.totalMilliseconds()));
    default: return TimelineLocation::fromSample(checkedSub(a.first_, b.first_));
    }
}

bool operator<=(const TimelineLocation& a, const TimelineLocation& b)
{
    requireSameKind(a, b, "Cannot compare different timeline location types");
    switch (a.type_) {
    case TimelineLocationType::barsBeats:
        // Bars|beats|ticks compare field by field in that order, with no normalisation, so 1|5|0
        // counts as later than 2|0|0 only if the bar decides it, which it does here: 1 < 2.
        return std::tie(a.first_, a.second_, a.third_) <= std::tie(b.first_, b.second_, b.third_);
    // Comparing totals makes instants that are split differently compare equal.
    case TimelineLocationType::minutesSeconds: return a.totalMilliseconds() <= b.totalMilliseconds();
    default: return a.first_ <= b.first_;
    }
}

bool operator>=(const TimelineLocation& a, const TimelineLocation& b)
{
    // Defined through <=, so it raises the same error when the kinds differ.
    return b <= a;
}

TimelineLocation JsonCodec<TimelineLocation>::read(const Json& v, std::string_view where)
{
    // A value that is not an object goes to json::throwNotObject with `where` before any member is
    // read.
    if (!v.is_object())
        json::throwNotObject(where, v);
    return TimelineLocation::fromJson(v);
}

} // namespace tandrel
