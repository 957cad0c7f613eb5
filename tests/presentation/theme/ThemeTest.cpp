/*
 * Checks the theme's pure helpers with parameterised value tables: sp scaling, message time
 * formats in a fixed zone, profile initials, the connection indicator's look and tooltip, and
 * colour lerping. Each table has its own case struct and a PrintTo so failing cases read clearly.
 * The formatter is given a fixed clock, which keeps its day counts independent of the real time.
 */
#include "presentation/theme/AppTheme.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

struct SpCase {
    double width, height, value, expected;
};
void PrintTo(const SpCase& c, std::ostream* out)
{
    *out << c.value << " at " << c.width << "x" << c.height;
}
class Sp : public ::testing::TestWithParam<SpCase> {};

// In the cases the scale is the smaller of width/960 and height/600: at 200x200 it is min(0.208,
// 0.333), so 30 becomes 6.25; spSize scales both sides by that one factor.
TEST_P(Sp, ScalesByTheSmallerRatioToTheDesignSize)
{
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(sp(c.value, {c.width, c.height}), c.expected);
    const auto size = spSize({c.value, 2 * c.value}, {c.width, c.height});
    EXPECT_DOUBLE_EQ(size.width(), c.expected);
    EXPECT_DOUBLE_EQ(size.height(), 2 * c.expected);
}

INSTANTIATE_TEST_SUITE_P(Theme, Sp,
                         ::testing::Values(SpCase{960, 600, 10, 10}, SpCase{1920, 600, 10, 10}, SpCase{480, 600, 10, 5},
                                           SpCase{1920, 1200, 10, 20}, SpCase{200, 200, 30, 6.25}));

// A zone with a daylight-saving change: clocks went forward on 2026-03-29 at 02:00 (Berlin).
const QTimeZone kBerlin("Europe/Berlin");

// Builds a local wall-clock time in the Berlin zone used by every formatter case.
QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin);
}

struct FormatCase {
    const char* name;
    QDateTime now;
    QDateTime message;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}
class Formatter : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatter, CountsCalendarDaysInTheZone)
{
    const auto& c = GetParam();
    // The clock lambda always returns the case's now, so the result depends only on the two times
    // and the zone.
    MessageDateFormatter formatter([now = c.now] { return now; }, kBerlin);
    EXPECT_EQ(formatter.format(c.message).toStdString(), c.expected);
}

// Today shows the time only, one calendar day back adds Yesterday, up to six days back gives the
// weekday, and seven or more days back, or any future day, gives day and month.
INSTANTIATE_TEST_SUITE_P(
    Theme, Formatter,
    ::testing::Values(
        FormatCase{"today", at(2026, 6, 10, 18, 0), at(2026, 6, 10, 15, 7), "3:07 PM"},
        FormatCase{"yesterday", at(2026, 6, 10, 18, 0), at(2026, 6, 9, 9, 30), "Yesterday 9:30 AM"},
        FormatCase{"threeDaysAgo", at(2026, 6, 10, 18, 0), at(2026, 6, 7, 21, 5), "Sunday 9:05 PM"},
        FormatCase{"sevenDaysAgo", at(2026, 6, 10, 18, 0), at(2026, 6, 3, 12, 0), "3 June, 12:00 PM"},
        FormatCase{"tomorrow", at(2026, 6, 10, 18, 0), at(2026, 6, 11, 8, 0), "11 June, 8:00 AM"},
        // Just after midnight on the day after the change: 24 h back is still the same
        // day as the change's eve, but the day before is the change day.
        FormatCase{"yesterdayAcrossTheChange", at(2026, 3, 30, 0, 30), at(2026, 3, 29, 0, 10), "Yesterday 12:10 AM"},
        FormatCase{"todayAfterTheChange", at(2026, 3, 29, 23, 30), at(2026, 3, 29, 0, 10), "12:10 AM"},
        FormatCase{"sevenDaysAcrossTheChange", at(2026, 4, 1, 0, 30), at(2026, 3, 25, 23, 30), "25 March, 11:30 PM"},
        FormatCase{"sixDaysAcrossTheChange", at(2026, 4, 1, 0, 30), at(2026, 3, 26, 0, 45), "Thursday 12:45 AM"}),
    [](const auto& info) { return std::string(info.param.name); });

struct InitialsCase {
    const char* name;
    const char* expected;
};
// Quoted and escaped: the names hold white space and letters past ASCII.
void PrintTo(const InitialsCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.name);
}
class Initials : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(Initials, TakeWholeCharactersOfTheFirstTwoWords)
{
    EXPECT_EQ(profileInitials(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().expected));
}

// Runs of white space count as one separator, lone blanks give nothing, a third word is ignored,
// and a letter with a combining mark or a joined emoji stays whole while letters are upper-cased.
INSTANTIATE_TEST_SUITE_P(Theme, Initials,
                         ::testing::Values(InitialsCase{"", ""}, InitialsCase{"   \t ", ""},
                                           InitialsCase{"  jane   doe  ", "JD"}, InitialsCase{"jane", "J"},
                                           InitialsCase{"élan", "É"}, InitialsCase{"e\u0301lan vital", "E\u0301V"},
                                           InitialsCase{"👩‍🎤 Star", "👩‍🎤S"}, InitialsCase{"a b c", "AB"}));

struct IndicatorCase {
    const char* daw;
    const char* realtime;
    IndicatorLook look;
    const char* tooltip;
};
void PrintTo(const IndicatorCase& c, std::ostream* out)
{
    *out << "DAW " << c.daw << ", realtime " << c.realtime;
}
class Indicator : public ::testing::TestWithParam<IndicatorCase> {};

TEST_P(Indicator, ShowsTheWorstStateAndBothInTheTooltip)
{
    const auto& c = GetParam();
    EXPECT_EQ(connectionIndicatorLook(c.daw, c.realtime), c.look);
    EXPECT_EQ(connectionIndicatorTooltip(c.daw, c.realtime).toStdString(), c.tooltip);
}

// The look takes the worse of the two states, and failed counts as disconnected; the tooltip lists
// the assistant link first, then the DAW.
INSTANTIATE_TEST_SUITE_P(
    Theme, Indicator,
    ::testing::Values(
        IndicatorCase{"connected", "connecting", IndicatorLook::connecting, "OpenAI: Initializing\nDAW: Connected"},
        IndicatorCase{"connected", "connected", IndicatorLook::connected, "OpenAI: Ready\nDAW: Connected"},
        IndicatorCase{"disconnected", "connected", IndicatorLook::disconnected, "OpenAI: Ready\nDAW: Disconnected"},
        IndicatorCase{"connecting", "disconnected", IndicatorLook::connecting, "OpenAI: Disconnected\nDAW: Connecting"},
        IndicatorCase{"connected", "failed", IndicatorLook::disconnected, "OpenAI: Disconnected\nDAW: Connected"}));

TEST(ColorExtension, LerpsChannelByChannelAndIgnoresAnAbsentOther)
{
    const YoxColorThemeExtension a;
    YoxColorThemeExtension b;
    b.backgroundStart = QColor(0xFF, 0xFF, 0xFF);
    // A null other returns the extension unchanged.
    EXPECT_EQ(a.lerp(nullptr, 0.5), a);
    const auto mid = a.lerp(&b, 0.5);
    // Only backgroundStart differs, so at t = 0.5 its red is the mean of 0x2C/255 and 1.0, while
    // untouched channels such as accentDark stay as they were.
    EXPECT_NEAR(mid.backgroundStart.redF(), (0x2C / 255.0 + 1.0) / 2, 1e-3);
    EXPECT_EQ(mid.accentDark, a.accentDark);
    EXPECT_EQ(a.lerp(&b, 1.0).backgroundStart, b.backgroundStart);
}

} // namespace
