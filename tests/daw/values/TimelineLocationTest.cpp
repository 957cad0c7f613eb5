/*
 * Tests how TimelineLocation reads, prints, stores and combines positions of three kinds:
 * minutes:seconds, bars|beats|ticks and samples. Tables of texts go through parse with a given
 * kind or through parseAutoType, and the attempt helper turns an ArgumentError into its message so
 * expected values and expected errors sit in one table. The rule checked throughout is the round
 * trip: a value that is read or built prints a text that reads back equal, through text and
 * through JSON. Minutes:seconds values hold three signed fields, compare equal by fields but order
 * by total milliseconds, and a total that overflows 64 bits is refused.
 */
#include "daw/values/TimelineLocation.h"

#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

using L = TimelineLocation;
using T = TimelineLocationType;
// The signed 64-bit limits mark the edges of the range tests; a total or field past them must be
// refused.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

// The result, or the text of the error it raised.
template <class V>
struct Outcome {
    // Holds a value when the call returned; otherwise it stays empty and error holds the
    // exception's message.
    std::optional<V> value;
    std::string error;
};

// Runs f and packs its result, or catches an ArgumentError (or a type derived from it) and keeps
// its what() text; any other exception escapes and fails the test where it is thrown.
template <class F>
auto attempt(F&& f) -> Outcome<decltype(f())>
{
    try {
        return {f(), {}};
    } catch (const ArgumentError& e) {
        return {std::nullopt, e.what()};
    }
}

struct ParseCase {
    std::string text;
    // The kind the text is parsed as; the same text can be valid for one kind and refused for
    // another.
    T type;
    std::optional<L> expected; // nothing: an error whose text contains `error`
    std::string error = {};
};

TEST(TimelineLocationParse, TableOfTexts)
{
    // Shows the reader's leniency and limits: spaces around fields are skipped and a text after a
    // second point or a third pipe is ignored, but a missing or empty field, a second colon, a
    // four-digit fraction or a trailing character is refused. The fraction is a decimal part, so
    // .5 is 500 ms and .025 is 25 ms; seconds past 59 are split into minutes, so 0:75 reads as
    // 1:15. Samples take only ASCII digits with one sign and ordinary blanks around them.
    const std::vector<ParseCase> cases = {
        // minutes:seconds
        {"0:05.000", T::minutesSeconds, L::fromMinutesSeconds(0, 5, 0)},
        {"12:30.250", T::minutesSeconds, L::fromMinutesSeconds(12, 30, 250)},
        {"1:02.500.9", T::minutesSeconds, L::fromMinutesSeconds(1, 2, 500)},
        // the digits after the point are a fraction of a second
        {"1:02.5", T::minutesSeconds, L::fromMinutesSeconds(1, 2, 500)},
        {"3:7.25", T::minutesSeconds, L::fromMinutesSeconds(3, 7, 250)},
        {"3:07.025", T::minutesSeconds, L::fromMinutesSeconds(3, 7, 25)},
        {" 1 : 02 . 5 ", T::minutesSeconds, L::fromMinutesSeconds(1, 2, 500)},
        {"-1:30.500", T::minutesSeconds, L::fromMinutesSeconds(-1, 30, 500)},
        {"0:-5.300", T::minutesSeconds, L::fromMinutesSeconds(0, -5, 300)},
        {"0:00.-500", T::minutesSeconds, L::fromMinutesSeconds(0, 0, -500)},
        {"0:00.-050", T::minutesSeconds, L::fromMinutesSeconds(0, 0, -50)},
        {"0:75.000", T::minutesSeconds, L::fromMinutesSeconds(1, 15, 0)}, // read as the split of its total
        {"1:02.5000", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location: \"1:02.5000\""},
        {"1:02", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"1:02.", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"102.500", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"00:01:00.000", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"a:02.500", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"1:02.5x", T::minutesSeconds, std::nullopt, "Invalid minutes:seconds location"},
        {"99999999999999999999:00.000", T::minutesSeconds, std::nullopt, "Timeline location out of range"},
        // bars|beats|ticks
        {"17|3|480", T::barsBeats, L::fromBarBeat(17, 3, 480)},
        {"1| 1| 000", T::barsBeats, L::fromBarBeat(1, 1, 0)},
        {" 1| 1| 000", T::barsBeats, L::fromBarBeat(1, 1, 0)},
        {"1|1|0|7", T::barsBeats, L::fromBarBeat(1, 1, 0)},
        {"-2|+1|-5", T::barsBeats, L::fromBarBeat(-2, 1, -5)},
        {"", T::barsBeats, std::nullopt, "Invalid bars|beats|ticks location"},
        {"1|2", T::barsBeats, std::nullopt, "Invalid bars|beats|ticks location: \"1|2\""},
        {"1|2|", T::barsBeats, std::nullopt, "Invalid bars|beats|ticks location"},
        {"a|b|c", T::barsBeats, std::nullopt, "Invalid bars|beats|ticks location"},
        {"1.5|1|0", T::barsBeats, std::nullopt, "Invalid bars|beats|ticks location"},
        {"99999999999999999999|1|0", T::barsBeats, std::nullopt, "Timeline location out of range"},
        // samples
        {"48000", T::samples, L::fromSample(48000)},
        {" 48000\t", T::samples, L::fromSample(48000)},
        {"+5", T::samples, L::fromSample(5)},
        {"-5", T::samples, L::fromSample(-5)},
        {"007", T::samples, L::fromSample(7)},
        {"9223372036854775807", T::samples, L::fromSample(kMax)},
        {"-9223372036854775808", T::samples, L::fromSample(kMin)},
        {"9223372036854775808", T::samples, std::nullopt, "Timeline location out of range"},
        {"-9223372036854775809", T::samples, std::nullopt, "Timeline location out of range"},
        {"12345678901234567890", T::samples, std::nullopt, "Timeline location out of range"},
        {"", T::samples, std::nullopt, "Invalid samples location"},
        {"+", T::samples, std::nullopt, "Invalid samples location"},
        {"--5", T::samples, std::nullopt, "Invalid samples location"},
        {"- 5", T::samples, std::nullopt, "Invalid samples location"},
        {"1 2", T::samples, std::nullopt, "Invalid samples location"},
        {"1.5", T::samples, std::nullopt, "Invalid samples location"},
        {"0x10", T::samples, std::nullopt, "Invalid samples location"},
        {"1e3", T::samples, std::nullopt, "Invalid samples location"},
        {"\u0661\u0662\u0663", T::samples, std::nullopt, "Invalid samples location"},          // Arabic-Indic digits
        {"\uFF11\uFF12", T::samples, std::nullopt, "Invalid samples location"},                // full-width digits
        {"1\u00A0", T::samples, std::nullopt, "Invalid samples location"},                     // no-break space
        // kinds without a location
        {"12", T::ticks, std::nullopt, "Ticks not implemented"},
        {"12", T::feetFrames, std::nullopt, "FeetFrames not implemented"},
        {"12", T::timeCode, std::nullopt, "TimeCode not implemented"},
        {"12", T::frames, std::nullopt, "Frames not implemented"},
        {"12", T::seconds, std::nullopt, "Seconds not implemented"},
    };
    // SCOPED_TRACE names the failing case; ASSERT_TRUE stops the whole test at a case that should
    // read but did not, since the next line dereferences the value.
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\" as " + toString(c.type));
        const auto parsed = attempt([&] { return L::parse(c.text, c.type); });
        if (c.expected) {
            ASSERT_TRUE(parsed.value) << parsed.error;
            EXPECT_EQ(*parsed.value, *c.expected) << parsed.value->toString();
        } else {
            EXPECT_FALSE(parsed.value) << parsed.value->toString();
            // The error is matched as a substring, so entries may give just the message's start;
            // the full form quotes the input, as in Invalid bars|beats|ticks location: "1|2".
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        }
    }
}

struct SignCase {
    std::string text;
    T type;
    std::string printed;                      // the value's text, or the error's
    std::optional<std::int64_t> total = {};   // minutes:seconds only
};

// Signs (a minus on a zero field included) and what the value prints; every value read must read
// back from its own text.
TEST(TimelineLocationParse, SignsAndRoundTrips)
{
    // A leading minus applies to the whole time even on a zero field, so -0:30.000 is -30000 ms
    // and prints 0:-30.000, the sign moved to the first non-zero field. A sign on the seconds
    // governs the milliseconds too: 1:-0.500 is 60000 - 500 = 59500, printed 0:59.500, and 1:02.-5
    // is 62000 - 500 = 61500. -0:75.250 totals -75250 and prints -1:15.250. In the overflow row,
    // the seconds times 1000 no longer fit 64 bits.
    const std::vector<SignCase> cases = {
        // minutes:seconds: a minus on a zero field counts like the sign of a negative field
        {"-0:30.000", T::minutesSeconds, "0:-30.000", -30000},
        {"-0:00.500", T::minutesSeconds, "0:00.-500", -500},
        {"-0:00.005", T::minutesSeconds, "0:00.-005", -5},
        {" -0 : 00.500", T::minutesSeconds, "0:00.-500", -500},
        {"0:-0.500", T::minutesSeconds, "0:00.-500", -500},
        {"-0:-0.500", T::minutesSeconds, "0:00.-500", -500},
        {"-00:05.5", T::minutesSeconds, "0:-5.500", -5500},
        {"-0:75.250", T::minutesSeconds, "-1:15.250", -75250},
        {"1:-0.500", T::minutesSeconds, "0:59.500", 59500}, // the seconds' sign applies to the milliseconds
        {"-0:00.000", T::minutesSeconds, "0:00.000", 0},
        {"0:-0.000", T::minutesSeconds, "0:00.000", 0},
        {"0:00.-0", T::minutesSeconds, "0:00.000", 0},
        {"+0:30.000", T::minutesSeconds, "0:30.000", 30000},
        {"0:+30.+5", T::minutesSeconds, "0:30.500", 30500},
        // signs on non-zero fields stay where they are
        {"-1:30.500", T::minutesSeconds, "-1:30.500", -90500},
        {"0:-5.300", T::minutesSeconds, "0:-5.300", -5300},
        {"0:-30.000", T::minutesSeconds, "0:-30.000", -30000},
        {"0:00.-500", T::minutesSeconds, "0:00.-500", -500},
        {"0:00.-5", T::minutesSeconds, "0:00.-500", -500},
        {"1:02.-5", T::minutesSeconds, "1:01.500", 61500},
        {"0:75.000", T::minutesSeconds, "1:15.000", 75000},
        {"3:7.25", T::minutesSeconds, "3:07.250", 187250},
        {"-0:9223372036854775807.000", T::minutesSeconds, "Timeline location out of range: \"-0:9223372036854775807.000\""},
        {"-0:30", T::minutesSeconds, "Invalid minutes:seconds location: \"-0:30\""},
        {"-0:30.-", T::minutesSeconds, "Invalid minutes:seconds location: \"-0:30.-\""},
        // bars|beats|ticks: each field counts alone, so a zero stays zero whatever its sign
        {"-0|2|0", T::barsBeats, "0|2|0"},
        {"0|-0|-0", T::barsBeats, "0|0|0"},
        {"-2|+1|-5", T::barsBeats, "-2|1|-5"},
        {"-9223372036854775808|-1|9223372036854775807", T::barsBeats, "-9223372036854775808|-1|9223372036854775807"},
        // samples
        {"-0", T::samples, "0"},
        {"+0", T::samples, "0"},
        {"-48000", T::samples, "-48000"},
    };
    // Errors are compared in full here. Each value read must print the expected text, keep the
    // stated total, and read back equal from its own text by parse, from toJson by fromJson, and
    // by parseAutoType, so every printed form must also be unambiguous about its kind.
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\" as " + toString(c.type));
        const auto parsed = attempt([&] { return L::parse(c.text, c.type); });
        if (!parsed.value) {
            EXPECT_EQ(parsed.error, c.printed);
            continue;
        }
        EXPECT_EQ(parsed.value->toString(), c.printed);
        if (c.total) {
            EXPECT_EQ(parsed.value->totalMilliseconds(), *c.total);
        }
        EXPECT_EQ(L::parse(parsed.value->toString(), c.type), *parsed.value);
        // The map reader gives the same value back, so a location read from text survives JSON.
        EXPECT_EQ(L::fromJson(parsed.value->toJson()), *parsed.value) << parsed.value->toString();
        EXPECT_EQ(L::parseAutoType(parsed.value->toString()), *parsed.value);
    }
}

// A minus in front of a minutes:seconds text negates it, whatever its fields hold.
TEST(TimelineLocationParse, LeadingMinusNegatesTheWholeTime)
{
    // 4 × 6 × 6 = 144 texts, covering zero and non-zero fields, padded and unpadded digits, and
    // seconds past 59.
    const std::vector<std::string> minutes = {"0", "00", "1", "12"};
    const std::vector<std::string> seconds = {"0", "00", "5", "05", "59", "75"};
    const std::vector<std::string> fractions = {"0", "000", "5", "050", "500", "999"};
    for (const auto& m : minutes)
        for (const auto& sec : seconds)
            for (const auto& f : fractions) {
                const std::string text = m + ":" + sec + "." + f;
                SCOPED_TRACE(text);
                const auto positive = L::parse(text, T::minutesSeconds);
                const auto negative = L::parse("-" + text, T::minutesSeconds);
                // For example 1:05.5 totals 65500 ms, so -1:05.5 must total -65500.
                EXPECT_EQ(negative.totalMilliseconds(), -positive.totalMilliseconds());
                EXPECT_EQ(L::parse(negative.toString(), T::minutesSeconds), negative);
                // Only when the minutes text is all zeros: with one minute, 1:-5.5 would total
                // 60000 - 5500 = 54500, which is not a negation.
                if (m.find_first_not_of('0') == std::string::npos) {
                    // With no minutes, a minus on the seconds means the same.
                    EXPECT_EQ(L::parse(m + ":-" + sec + "." + f, T::minutesSeconds).totalMilliseconds(),
                              -positive.totalMilliseconds());
                }
            }
}

TEST(TimelineLocationParse, UnimplementedErrorsCarryNoOtherText)
{
    // The message for an unimplemented kind is exact and quotes no input, and origin raises the
    // same form for such a kind.
    EXPECT_EQ(attempt([] { return L::parse("12", T::ticks); }).error, "Ticks not implemented");
    EXPECT_EQ(attempt([] { return L::origin(T::timeCode); }).error, "TimeCode not implemented");
}

TEST(TimelineLocationParse, LongTextsAreCutInMessages)
{
    // A 10000-character text must yield a message under 200 characters, so the quoted input is
    // shortened rather than copied whole.
    const std::string text(10000, 'x');
    EXPECT_LT(attempt([&] { return L::parse(text, T::samples); }).error.size(), 200u);
}

TEST(TimelineLocationParse, AutoTypePicksKindFromText)
{
    // The kind follows the separator: a pipe means bars, a colon minutes:seconds, neither of them
    // samples.
    EXPECT_EQ(L::parseAutoType("17|3|480"), L::fromBarBeat(17, 3, 480));
    EXPECT_EQ(L::parseAutoType("1:02.500"), L::fromMinutesSeconds(1, 2, 500));
    EXPECT_EQ(L::parseAutoType("48000"), L::fromSample(48000));
    // "|" wins over ":", so this is a (malformed) bars text.
    EXPECT_NE(attempt([] { return L::parseAutoType("1|2|3:4"); }).error.find("bars|beats|ticks"), std::string::npos);
}

TEST(TimelineLocationText, PrintsPaddedForms)
{
    // Seconds print with two digits when not negative (0:05, 3:07); a negative seconds or
    // milliseconds field prints its sign before the digits, seconds unpadded (0:-5.300) and
    // milliseconds still three digits (0:00.-050). Fields print as held, so 0:75.000 is not split.
    const std::vector<std::pair<L, std::string>> cases = {
        {L::fromBarBeat(1, 1, 0), "1|1|0"},
        {L::fromBarBeat(-1, 1, 0), "-1|1|0"},
        {L::fromMinutesSeconds(0, 5, 0), "0:05.000"},
        {L::fromMinutesSeconds(3, 7, 25), "3:07.025"},
        {L::fromMinutesSeconds(12, 30, 250), "12:30.250"},
        {L::fromMinutesSeconds(-1, 30, 500), "-1:30.500"},
        {L::fromMinutesSeconds(0, -5, 300), "0:-5.300"},
        {L::fromMinutesSeconds(0, -15, 300), "0:-15.300"},
        {L::fromMinutesSeconds(0, 0, -500), "0:00.-500"},
        {L::fromMinutesSeconds(0, 0, -50), "0:00.-050"},
        {L::fromMinutesSeconds(0, 0, -5), "0:00.-005"},
        {L::fromMinutesSeconds(0, 75, 0), "0:75.000"},
        {L::fromSample(48000), "48000"},
        {L::fromSample(kMin), "-9223372036854775808"},
    };
    for (const auto& [location, text] : cases)
        EXPECT_EQ(location.toString(), text);
}

TEST(TimelineLocationText, SplitTotalsPrintAndReadBack)
{
    // Includes the 64-bit extremes, so splitting and printing must work without overflow, and
    // fromMilliseconds must keep each total exactly.
    const std::vector<std::int64_t> totals = {0, 1, -1, 5, -5, 50, -50, 999, -999, 1000, -1000, -5300, -90500,
                                              59999, 60000, -60001, 3599999, kMax, kMin};
    for (const auto total : totals) {
        SCOPED_TRACE(total);
        const auto location = L::fromMilliseconds(total);
        EXPECT_EQ(location.totalMilliseconds(), total);
        EXPECT_EQ(L::parse(location.toString(), T::minutesSeconds), location);
    }
}

TEST(TimelineLocationText, SplitPutsSignOnFirstNonZeroField)
{
    // The sign lands on the first non-zero field and the rest stay positive: -90500 ms is -1
    // minute, 30 seconds, 500 ms.
    EXPECT_EQ(L::fromMilliseconds(-90500), L::fromMinutesSeconds(-1, 30, 500));
    EXPECT_EQ(L::fromMilliseconds(-5300), L::fromMinutesSeconds(0, -5, 300));
    EXPECT_EQ(L::fromMilliseconds(-500), L::fromMinutesSeconds(0, 0, -500));
}

TEST(TimelineLocationText, TotalMillisecondsFollowsFirstNegativeField)
{
    // The first negative field negates the whole sum: -(60000 + 30000 + 500) = -90500. An unsplit
    // 0:75.000 still totals 75000.
    EXPECT_EQ(L::fromMinutesSeconds(-1, 30, 500).totalMilliseconds(), -90500);
    EXPECT_EQ(L::fromMinutesSeconds(0, -5, 300).totalMilliseconds(), -5300);
    EXPECT_EQ(L::fromMinutesSeconds(0, 75, 0).totalMilliseconds(), 75000);
    // kMax / 1000 minutes times 60000 ms overflows, which raises ArgumentError; asking a value for
    // another kind's field, sample() on minutes:seconds or totalMilliseconds() on samples, raises
    // StateError instead.
    EXPECT_THROW(L::fromMinutesSeconds(kMax / 1000, 0, 0).totalMilliseconds(), ArgumentError);
    EXPECT_THROW(L::fromMinutesSeconds(0, 0, 0).sample(), StateError);
    EXPECT_THROW(L::fromSample(0).totalMilliseconds(), StateError);
}

TEST(TimelineLocationText, JsonForms)
{
    // Each kind is a map tagged with type plus its own fields; minutes:seconds fields are written
    // as held, so 0:-5.300 keeps seconds -5 and milliseconds 300.
    EXPECT_EQ(L::fromBarBeat(17, 3, 480).toJson().dump(), R"({"type":"barsBeats","bar":17,"beat":3,"tick":480})");
    EXPECT_EQ(L::fromMinutesSeconds(0, -5, 300).toJson().dump(),
              R"({"type":"minutesSeconds","minutes":0,"seconds":-5,"milliseconds":300})");
    EXPECT_EQ(L::fromSample(48000).toJson().dump(), R"({"type":"samples","sample":48000})");
    // The values include kMax and kMin fields, which must survive the map unchanged.
    for (const auto& location : {L::fromBarBeat(17, 3, 480), L::fromBarBeat(0, -1, kMax),
                                 L::fromMinutesSeconds(1, 15, 0), L::fromMinutesSeconds(0, -5, 300),
                                 L::fromMinutesSeconds(0, 0, -500), L::fromSample(kMin)})
        EXPECT_EQ(L::fromJson(location.toJson()), location);
}

// The map reader normalises minutes:seconds fields to the split of their total, so the value
// prints a text that reads back; a total past 64 bits is refused.
TEST(TimelineLocationText, JsonReaderNormalisesMinutesSeconds)
{
    // Minutes 2 with milliseconds -1 total 119999 ms, printed 1:59.999; seconds -90 is the first
    // negative field, so with 1500 ms the total is -(90000 + 1500) = -91500, printed -1:31.500.
    // 153722867280912 is the largest minute count whose milliseconds (× 60000) fit 64 bits; one
    // more is refused. kMin milliseconds splits to -153722867280912 minutes, 55 s and 808 ms,
    // while kMin seconds overflows when multiplied by 1000.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type":"minutesSeconds","minutes":0,"seconds":0,"milliseconds":5000})", "0:05.000"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":90,"milliseconds":0})", "1:30.000"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":75,"milliseconds":0})", "1:15.000"},
        {R"({"type":"minutesSeconds","minutes":2,"seconds":0,"milliseconds":-1})", "1:59.999"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":0,"milliseconds":-5000})", "0:-5.000"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":-90,"milliseconds":1500})", "-1:31.500"},
        {R"({"type":"minutesSeconds","minutes":-1,"seconds":30,"milliseconds":500})", "-1:30.500"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":0,"milliseconds":0})", "0:00.000"},
        {R"({"type":"minutesSeconds","minutes":153722867280912,"seconds":0,"milliseconds":0})",
         "153722867280912:00.000"},
        {R"({"type":"minutesSeconds","minutes":153722867280913,"seconds":0,"milliseconds":0})",
         "Timeline location out of range"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":0,"milliseconds":-9223372036854775808})",
         "-153722867280912:55.808"},
        {R"({"type":"minutesSeconds","minutes":0,"seconds":-9223372036854775808,"milliseconds":0})",
         "Timeline location out of range"},
    };
    for (const auto& [json, printed] : cases) {
        SCOPED_TRACE(json);
        const auto read = attempt([&] { return L::fromJson(Json::parse(json)); });
        // One comparison covers both outcomes: the value's text when read, the error message when
        // refused.
        EXPECT_EQ(read.value ? read.value->toString() : read.error, printed);
        if (read.value) {
            EXPECT_EQ(L::parse(read.value->toString(), T::minutesSeconds), *read.value);
        }
    }
}

// Every value the map reader accepts, over a grid of field values, reads back from its text; a
// minutes:seconds value keeps the total of the fields given.
TEST(TimelineLocationText, MapReaderValuesReadBackFromTheirText)
{
    // 24 values, so 24 × 24 × 24 = 13824 triples for the bars and minutes:seconds maps, including
    // the 64-bit extremes and values on each side of 60 and 1000.
    const std::vector<std::int64_t> grid = {kMin, kMin / 1000, -3600000, -60001, -60000, -5000, -1000, -999, -61,
                                            -60, -59, -1, 0, 1, 59, 60, 61, 999, 1000, 5000, 60000, 90000,
                                            kMax / 60000, kMax};
    // Checks a value against its text three ways: parsed with its own kind, parsed with the kind
    // taken from the text alone, and printed again to the same text.
    const auto readsBack = [](const L& value) {
        const auto text = value.toString();
        SCOPED_TRACE(text);
        EXPECT_EQ(L::parse(text, value.type()), value);
        EXPECT_EQ(L::parseAutoType(text), value);
        EXPECT_EQ(L::parse(text, value.type()).toString(), text);
    };
    std::size_t refused = 0;
    for (const auto a : grid) {
        readsBack(L::fromJson({{"type", "samples"}, {"sample", a}}));
        for (const auto b : grid)
            for (const auto c : grid) {
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
                readsBack(L::fromJson({{"type", "barsBeats"}, {"bar", a}, {"beat", b}, {"tick", c}}));

                const Json map = {{"type", "minutesSeconds"}, {"minutes", a}, {"seconds", b}, {"milliseconds", c}};
                // The total from the raw fields is the reference: fromJson must refuse exactly
                // when that total overflows, and otherwise keep it.
                const auto given = attempt([&] { return L::fromMinutesSeconds(a, b, c).totalMilliseconds(); });
                const auto read = attempt([&] { return L::fromJson(map); });
                ASSERT_EQ(read.value.has_value(), given.value.has_value()) << read.error << given.error;
                if (!read.value) {
                    EXPECT_EQ(read.error, "Timeline location out of range");
                    ++refused;
                    continue;
                }
                EXPECT_EQ(read.value->totalMilliseconds(), *given.value);
                // A value read from the map is normalised: seconds and milliseconds stay below 60
                // and 1000 in size, whatever fields were given.
                EXPECT_LT(std::abs(read.value->seconds()), 60);
                EXPECT_LT(std::abs(read.value->milliseconds()), 1000);
                readsBack(*read.value);
            }
    }
    EXPECT_GT(refused, 0u); // the grid reaches past the 64-bit range
}

TEST(TimelineLocationText, JsonReaderRejectsWrongShapes)
{
    // Wrong JSON types, a missing field, a sample outside signed 64 bits, a null sample, a kind
    // without a location (ticks) and a missing type all raise FormatError, not the ArgumentError
    // that text parsing raises.
    const std::vector<std::string> bad = {
        R"({"type":"barsBeats","bar":"1","beat":1,"tick":0})",
        R"({"type":"barsBeats","bar":1.5,"beat":1,"tick":0})",
        R"({"type":"barsBeats","bar":1,"beat":1})",
        R"({"type":"samples","sample":18446744073709551615})",
        R"({"type":"samples","sample":null})",
        R"({"type":"ticks","sample":1})",
        R"({"sample":1})",
    };
    for (const auto& text : bad)
        EXPECT_THROW(L::fromJson(Json::parse(text)), FormatError) << text;
}

TEST(TimelineLocationType, NamesTextsAndReading)
{
    // samples has index 2, so the enumerators' order is fixed; toString prefixes the type name,
    // and the reader ignores case but needs the whole name.
    EXPECT_EQ(enumIndex(T::samples), 2u);
    EXPECT_EQ(toString(T::barsBeats), "TimelineLocationType.barsBeats");
    EXPECT_EQ(timelineLocationTypeFromString("BARSBEATS"), T::barsBeats);
    EXPECT_EQ(timelineLocationTypeFromString("timecode"), T::timeCode);
    EXPECT_THROW(timelineLocationTypeFromString("bars"), ArgumentError);
    EXPECT_THROW(timelineLocationTypeFromString(""), ArgumentError);
}

TEST(TimelineLocationOrigin, OfEachKind)
{
    // The bars origin is 1|1|0 while the other two kinds start at zero; kinds without a location
    // have no origin.
    EXPECT_EQ(L::origin(T::minutesSeconds).toString(), "0:00.000");
    EXPECT_EQ(L::origin(T::barsBeats).toString(), "1|1|0");
    EXPECT_EQ(L::origin(T::samples).toString(), "0");
    for (const auto type : {T::feetFrames, T::timeCode, T::ticks, T::frames, T::seconds})
        EXPECT_THROW(L::origin(type), ArgumentError);
}

struct ArithmeticCase {
    std::string a;
    char op;
    std::string b;
    std::string expected; // the result's text, or the error's
};

TEST(TimelineLocationArithmetic, TableAcrossKinds)
{
    // Minutes:seconds add or subtract totals, then split: 45500 + 30700 = 76200 ms, printed
    // 1:16.200. In each bars row that yields a value, the bar fields add or subtract (5 + 2 = 7, 1
    // - 2 = -1) and the first operand's beat and tick are kept; subtraction refuses a first
    // operand with a negative beat or tick, addition keeps it. Mixing kinds names the operation in
    // its error. The 153722867280913 row fails while reading its text, whose minutes overflow
    // 64-bit milliseconds, so the message quotes that text.
    const std::vector<ArithmeticCase> cases = {
        {"0:45.500", '+', "0:30.700", "1:16.200"},
        {"0:45.000", '+', "0:30.000", "1:15.000"},
        {"0:01.000", '-', "0:02.000", "0:-1.000"},
        {"0:00.500", '-', "0:01.000", "0:00.-500"},
        {"0:75.000", '+', "0:00.000", "1:15.000"},
        {"-1:30.500", '+', "1:30.500", "0:00.000"},
        {"-0:30.000", '+', "0:30.000", "0:00.000"},
        {"0:00.000", '-', "-0:00.500", "0:00.500"},
        {"-0:01.000", '-', "0:01.000", "0:-2.000"},
        {"3|2|240", '-', "1|1|0", "2|2|240"},
        {"3|2|240", '+', "0|4|0", "3|2|240"},
        {"5|2|120", '+', "2|1|0", "7|2|120"},
        {"1|1|0", '-', "2|1|0", "-1|1|0"},
        {"1|-1|0", '-', "1|1|0", "Beat or tick would be negative"},
        {"1|1|-1", '-', "1|1|0", "Beat or tick would be negative"},
        {"1|-1|0", '+', "1|1|0", "2|-1|0"},
        {"100", '+', "50", "150"},
        {"100", '-', "150", "-50"},
        {"100", '+', "1|1|0", "Cannot add different timeline location types"},
        {"0:01.000", '-', "100", "Cannot subtract different timeline location types"},
        {"9223372036854775807", '+', "1", "Timeline location out of range"},
        {"-9223372036854775808", '-', "1", "Timeline location out of range"},
        {"9223372036854775807|1|0", '+', "1|1|0", "Timeline location out of range"},
        {"-9223372036854775808|1|0", '-', "1|1|0", "Timeline location out of range"},
        {"153722867280913:00.000", '+', "0:00.000", "Timeline location out of range: \"153722867280913:00.000\""},
        {"153722867280:00.000", '+', "153722867280:00.000", "307445734560:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " " + c.op + " " + c.b);
        const auto result = attempt([&] {
            const auto a = L::parseAutoType(c.a);
            const auto b = L::parseAutoType(c.b);
            return c.op == '+' ? a + b : a - b;
        });
        EXPECT_EQ(result.value ? result.value->toString() : result.error, c.expected);
    }
}

TEST(TimelineLocationArithmetic, NegativeResultComparesBelowOrigin)
{
    // Half a second minus one second gives -500 ms, which orders strictly below the
    // minutes:seconds origin.
    const auto result = L::parseAutoType("0:00.500") - L::parseAutoType("0:01.000");
    EXPECT_EQ(result.totalMilliseconds(), -500);
    EXPECT_TRUE(result <= L::origin(T::minutesSeconds));
    EXPECT_FALSE(result >= L::origin(T::minutesSeconds));
}

TEST(TimelineLocationComparison, WithinAndAcrossKinds)
{
    // Within one kind, values order by position; bars compare the bar first, so 3|1|0 is past
    // 2|9|999 whatever the beat and tick.
    const auto p = [](const char* text) { return L::parseAutoType(text); };
    EXPECT_TRUE(p("2|1|0") <= p("2|1|1"));
    EXPECT_FALSE(p("2|1|1") <= p("2|1|0"));
    EXPECT_TRUE(p("2|1|1") >= p("2|1|0"));
    EXPECT_TRUE(p("3|1|0") >= p("2|9|999"));
    EXPECT_TRUE(p("100") <= p("100"));
    EXPECT_FALSE(p("101") <= p("100"));
    // The comparison throws before fromSample runs, so only the message is checked.
    EXPECT_EQ(attempt([&] { return L::fromSample(p("1") <= p("1|1|0")); }).error,
              "Cannot compare different timeline location types");
    EXPECT_EQ(attempt([&] { return L::fromSample(p("0:00.000") >= p("0")); }).error,
              "Cannot compare different timeline location types");
}

TEST(TimelineLocationComparison, EqualityIsByKindAndFields)
{
    const auto a = L::fromMinutesSeconds(0, 75, 0);
    const auto b = L::fromMinutesSeconds(1, 15, 0);
    // Equality compares kind and fields, so 0:75 and 1:15 differ, yet both total 75000 ms and so
    // each is <= and >= the other. Values of different kinds are unequal here even when both are
    // zero.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    EXPECT_NE(L::fromSample(0), L::origin(T::minutesSeconds));
    EXPECT_NE(L::fromSample(1), L::fromBarBeat(1, 0, 0));
}

TEST(TimelineLocationComparison, MinAndMaxReturnAnArgumentFirstOnTie)
{
    // a and b tie in order but are not ==, so the checks can tell which argument came back: on a
    // tie, min and max both return their first argument.
    const auto a = L::fromMinutesSeconds(0, 75, 0);
    const auto b = L::fromMinutesSeconds(1, 15, 0);
    EXPECT_EQ(L::max(a, b), a);
    EXPECT_EQ(L::min(a, b), a);
    EXPECT_EQ(L::max(b, a), b);
    EXPECT_EQ(L::min(L::fromSample(5), L::fromSample(3)), L::fromSample(3));
    EXPECT_EQ(L::max(L::fromSample(5), L::fromSample(3)), L::fromSample(5));
    // Different kinds raise the same comparison error as <= and >=.
    EXPECT_EQ(attempt([] { return L::min(L::fromSample(5), L::fromBarBeat(1, 1, 0)); }).error,
              "Cannot compare different timeline location types");
}

} // namespace
} // namespace tandrel
