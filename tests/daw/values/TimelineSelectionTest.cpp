/*
 * Checks the rules a TimelineSelection keeps when it is built, and how its JSON form is written
 * and read back. constructionError parses four location texts with
 * TimelineLocation::parseAutoType, builds a selection from them and returns the ArgumentError
 * message, or an empty string when the selection is accepted. The table test compares that string
 * with each row's expected message. The JSON tests compare the dumped text exactly, then read it
 * back with fromJson and expect a selection equal to the one written.
 */
#include "daw/values/TimelineSelection.h"

#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {
namespace {

using L = TimelineLocation;

// Only ArgumentError is caught, so any other exception leaves the test and fails it instead of
// being compared as a message. The two trailing flags are always true and false here.
std::string constructionError(const char* start, const char* end, const char* preRoll, const char* postRoll)
{
    try {
        // The temporary exists only to run the constructor's checks and is discarded at once.
        TimelineSelection(L::parseAutoType(start), L::parseAutoType(end), L::parseAutoType(preRoll),
                          L::parseAutoType(postRoll), true, false);
        return {};
    } catch (const ArgumentError& e) {
        return e.what();
    }
}

TEST(TimelineSelection, ValidationTable)
{
    struct Case {
        const char* start;
        const char* end;
        const char* preRoll;
        const char* postRoll;
        std::string error; // empty: valid
    };
    // The rows pin down the order of checks. A location type mismatch is reported before the roll
    // checks, and with both rolls wrong only the pre-roll message appears. Rolls are compared by
    // total time, not field by field: "0:75.000" and "1:15.000" are both 75 s, so a pre-roll equal
    // to the start is accepted.
    const std::vector<Case> cases = {
        {"2|1|0", "4|1|0", "2|1|0", "4|1|0", ""},        // rolls equal to the selection
        {"2|1|0", "4|1|0", "1|1|0", "5|1|0", ""},
        {"4|1|0", "2|1|0", "4|1|0", "2|1|0", ""},        // start after end is accepted
        {"0:01.000", "0:02.000", "0:00.500", "0:02.500", ""},
        {"0:75.000", "0:80.000", "1:15.000", "1:20.000", ""}, // equal totals, different fields
        {"2|1|0", "4|1|0", "100", "4|1|0", "All TimelineLocation objects must be of the same type"},
        {"2|1|0", "4|1|0", "1|1|0", "0:01.000", "All TimelineLocation objects must be of the same type"},
        {"2|1|0", "4|1|0", "2|1|1", "4|1|0", "Pre-roll must be less than or equal to start position"},
        {"48000", "96000", "48000", "95999", "Post-roll must be greater than or equal to end position"},
        // with both rolls wrong, the pre-roll is reported
        {"48000", "96000", "48001", "95999", "Pre-roll must be less than or equal to start position"},
    };
    // The streamed texts name the failing row, because the loop itself gives no case index.
    for (const auto& c : cases)
        EXPECT_EQ(constructionError(c.start, c.end, c.preRoll, c.postRoll), c.error)
            << c.start << " " << c.end << " " << c.preRoll << " " << c.postRoll;
}

TEST(TimelineSelection, JsonFormUsesLocationTexts)
{
    // The pre-roll text holds a negative millisecond field, and the expected dump keeps that text
    // as it was written.
    const TimelineSelection selection(L::parseAutoType("0:01.000"), L::parseAutoType("0:02.500"),
                                      L::parseAutoType("0:00.-500"), L::parseAutoType("0:03.000"), true, false);
    EXPECT_EQ(selection.toJson().dump(),
              R"({"start":"0:01.000","end":"0:02.500","preRoll":"0:00.-500","postRoll":"0:03.000",)"
              R"("enablePreRoll":true,"enablePostRoll":false})");
    // Reading the written form back must give a selection equal to the original, flags included.
    EXPECT_EQ(TimelineSelection::fromJson(selection.toJson()), selection);
}

// Locations read from maps (with fields out of their usual ranges) make a selection whose JSON
// form reads back as the same selection.
TEST(TimelineSelection, SelectionOfMapReadLocationsReadsBack)
{
    // Builds a minutesSeconds location straight from its fields, so a field can lie outside its
    // usual range.
    const auto ms = [](std::int64_t minutes, std::int64_t seconds, std::int64_t milliseconds) {
        return L::fromJson(
            {{"type", "minutesSeconds"}, {"minutes", minutes}, {"seconds", seconds}, {"milliseconds", milliseconds}});
    };
    // Worked values: start 5000 ms is written "0:05.000" and end 90 s is written "1:30.000". The
    // pre-roll of -1500 ms becomes "0:-1.500", and the post-roll of 89 s + 2500 ms = 91.5 s
    // becomes "1:31.500". Both rolls are valid (-1.5 ≤ 5 and 91.5 ≥ 90).
    const TimelineSelection selection(ms(0, 0, 5000), ms(0, 90, 0), ms(0, 0, -1500), ms(0, 89, 2500), true, true);
    EXPECT_EQ(selection.toJson().dump(),
              R"({"start":"0:05.000","end":"1:30.000","preRoll":"0:-1.500","postRoll":"1:31.500",)"
              R"("enablePreRoll":true,"enablePostRoll":true})");
    EXPECT_EQ(TimelineSelection::fromJson(selection.toJson()), selection);
}

TEST(TimelineSelection, ReaderValidatesAndChecksTypes)
{
    // The pre-roll "0" is not of the bar type the other three use, so the reader's construction
    // throws ArgumentError.
    EXPECT_THROW(TimelineSelection::fromJson(Json::parse(
                     R"({"start":"1|1|0","end":"2|1|0","preRoll":"0","postRoll":"2|1|0","enablePreRoll":true,"enablePostRoll":true})")),
                 ArgumentError);
    // enablePreRoll is the number 1 rather than a boolean, which is a shape error and gives
    // FormatError instead of ArgumentError.
    EXPECT_THROW(TimelineSelection::fromJson(Json::parse(
                     R"({"start":"1|1|0","end":"2|1|0","preRoll":"1|1|0","postRoll":"2|1|0","enablePreRoll":1,"enablePostRoll":true})")),
                 FormatError);
    // postRoll is missing altogether, which also gives FormatError.
    EXPECT_THROW(TimelineSelection::fromJson(Json::parse(
                     R"({"start":"1|1|0","end":"2|1|0","preRoll":"1|1|0","enablePreRoll":true,"enablePostRoll":true})")),
                 FormatError);
}

} // namespace
} // namespace tandrel
