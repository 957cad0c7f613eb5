/*
 * Checks log formatting: the local time texts, PlainLogPrinter's single line with a coloured level
 * label, BoxedLogPrinter's framed lines of error, stack frames, time and message, and
 * LevelBasedLogFilter's threshold. Events are built at one fixed local time, so expected texts can
 * be written out whole. printBoxedFromNamedCaller puts a known frame on the stack for the test
 * that reads the printer's own stack.
 */
#include "core/log/BoxedLogPrinter.h"
#include "core/log/LevelBasedLogFilter.h"
#include "core/log/LocalTimeText.h"
#include "core/log/PlainLogPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {

// Named with external linkage, so the dynamic loader can name its frame.
[[gnu::noinline]] std::vector<std::string> printBoxedFromNamedCaller(const LogEvent& event)
{
    // The stack test expects this function as the first frame shown.
    auto lines = BoxedLogPrinter().log(event);
    asm volatile("" ::: "memory"); // keeps this frame from becoming a tail call
    return lines;
}

namespace {

const std::string esc = "\x1B";

// Counts pieces, not bytes, since each box character takes several bytes.
std::string repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// One corner and 79 rule pieces per border.
const std::string top = "┌" + repeat("─", 79);
const std::string middle = "├" + repeat("┄", 79);
const std::string bottom = "└" + repeat("─", 79);

// A fixed local time, so the texts can be compared whole.
std::chrono::system_clock::time_point fixedTime()
{
    // tm_mon counts from 0, so 2 is March; tm_isdst -1 lets mktime decide on daylight saving; the
    // added 123456 µs give the fraction.
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::microseconds(123456);
}

LogEvent event(LogLevel level, std::string message, std::optional<std::string> error = std::nullopt,
               std::optional<std::string> stackTrace = std::nullopt)
{
    return LogEvent{level, std::move(message), std::move(error), std::move(stackTrace), fixedTime()};
}

TEST(LocalTimeTextTest, Forms)
{
    // Six fraction digits in the ISO form, three in the other, where 123456 µs shows as 123.
    EXPECT_EQ(localIso8601(fixedTime()), "2024-03-05T14:07:09.123456");
    EXPECT_EQ(localDateAndTime(fixedTime()), "2024-03-05 14:07:09.123");
}

TEST(PlainLogPrinterTest, LabelsAndColours)
{
    struct Case {
        LogLevel level;
        std::string head;
    };
    // Debug alone carries no colour codes; fatal spells its label out.
    const std::vector<Case> cases = {
        {LogLevel::trace, esc + "[38;5;244m[T]" + esc + "[0m"},
        {LogLevel::debug, "[D]"},
        {LogLevel::info, esc + "[38;5;12m[I]" + esc + "[0m"},
        {LogLevel::warning, esc + "[38;5;208m[W]" + esc + "[0m"},
        {LogLevel::error, esc + "[38;5;196m[E]" + esc + "[0m"},
        {LogLevel::fatal, esc + "[38;5;199m[FATAL]" + esc + "[0m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        // The message keeps its newline inside one string, so each event is one line.
        EXPECT_EQ(PlainLogPrinter().log(event(c.level, "two\nlines")),
                  std::vector<std::string>{c.head + " TIME: 2024-03-05T14:07:09.123456 two\nlines"});
    }
}

TEST(PlainLogPrinterTest, AnEventWithAnErrorEndsWithIt)
{
    // The error follows the message after two spaces and an ERROR label, even when the message
    // already names it.
    EXPECT_EQ(PlainLogPrinter().log(event(LogLevel::error, "boom\nError: bad", "bad")),
              std::vector<std::string>{esc + "[38;5;196m[E]" + esc
                                       + "[0m TIME: 2024-03-05T14:07:09.123456 boom\nError: bad  ERROR: bad"});
}

TEST(BoxedLogPrinterTest, OrdinaryEvent)
{
    const std::string on = esc + "[38;5;12m";
    const std::string off = esc + "[0m";
    // Each line is wrapped in the level's colour, and each message line gets its own row and sign.
    EXPECT_EQ(BoxedLogPrinter().log(event(LogLevel::info, "hello\nworld")),
              (std::vector<std::string>{on + top + off, on + "│ 2024-03-05 14:07:09.123" + off, on + middle + off,
                                        on + "│ 💡 hello" + off, on + "│ 💡 world" + off, on + bottom + off}));
}

TEST(BoxedLogPrinterTest, SignsAndColours)
{
    struct Case {
        LogLevel level;
        std::string messageLine;
        std::string colour;
    };
    const std::vector<Case> cases = {
        {LogLevel::trace, "│  m", esc + "[38;5;244m"},  {LogLevel::debug, "│ 🐛 m", ""},
        {LogLevel::info, "│ 💡 m", esc + "[38;5;12m"},   {LogLevel::warning, "│ ⚠️ m", esc + "[38;5;208m"},
        {LogLevel::error, "│ ⛔ m", esc + "[38;5;196m"}, {LogLevel::fatal, "│ 👾 m", esc + "[38;5;199m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messageLine);
        const auto lines = BoxedLogPrinter().log(event(c.level, "m"));
        // Top, time, rule, one message row and bottom.
        ASSERT_EQ(lines.size(), 5u);
        // Without a colour there is no reset code either.
        const std::string off = c.colour.empty() ? "" : esc + "[0m";
        for (const auto& line : lines) {
            EXPECT_TRUE(line.starts_with(c.colour)) << line;
            EXPECT_TRUE(line.ends_with(off)) << line;
        }
        EXPECT_EQ(lines[3], c.colour + c.messageLine + off);
    }
}

TEST(BoxedLogPrinterTest, ErrorEventShowsTheErrorAndAtMostFiveFrames)
{
    // Mixed frame forms: padded numbers, a number before the mark, a blank line, and more frames
    // than fit.
    const std::string stack = "#0      main (file:///app/main.dart:10:3)\n"
                              "#1      tandrel::LogService::e(std::string const&) in /app/libtandrel.so\n"
                              "\n"
                              " 2# first in /app/tandrel\n"
                              " 3# __libc_start_main in /lib/x86_64-linux-gnu/libc.so.6\n"
                              "#4   second\n#5 third\n#6 fourth\n#7 fifth\n#8 sixth\n";
    const auto lines = BoxedLogPrinter().log(event(LogLevel::debug, "failed", "bad\nworse", stack));
    // Error lines come first; frames are renumbered from 0 with three spaces, the LogService and
    // __libc_start_main frames and the blank line are dropped, and frames past five are cut.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         top,
                         "│ bad",
                         "│ worse",
                         middle,
                         "│ #0   main (file:///app/main.dart:10:3)",
                         "│ #1   first in /app/tandrel",
                         "│ #2   second",
                         "│ #3   third",
                         "│ #4   fourth",
                         middle,
                         "│ 2024-03-05 14:07:09.123",
                         middle,
                         "│ 🐛 failed",
                         bottom,
                     }));
}

TEST(BoxedLogPrinterTest, ErrorEventWithoutAStackShowsTheCurrentOne)
{
    const auto lines = printBoxedFromNamedCaller(event(LogLevel::debug, "failed", "bad"));
    // At least top, error, rule, one frame, rule, time, rule, message and bottom.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], top);
    EXPECT_EQ(lines[1], "│ bad");
    EXPECT_EQ(lines[2], middle);
    std::size_t i = 3;
    while (i < lines.size() && lines[i] != middle) {
        EXPECT_TRUE(lines[i].starts_with("│ #" + std::to_string(i - 3) + "   ")) << lines[i];
        // The printer's own frames never appear.
        EXPECT_EQ(lines[i].find("BoxedLogPrinter"), std::string::npos) << lines[i];
        ++i;
    }
    EXPECT_GE(i - 3, 1u);
    EXPECT_LE(i - 3, 5u);
    // The logging frames are skipped, so the printer's caller comes first.
    EXPECT_NE(lines[3].find("printBoxedFromNamedCaller"), std::string::npos) << lines[3];
    EXPECT_EQ(lines.back(), bottom);
}

TEST(BoxedLogPrinterTest, StackTraceWithoutErrorIsNotShown)
{
    // A stack trace is shown only together with an error.
    const auto lines = BoxedLogPrinter().log(event(LogLevel::debug, "m", std::nullopt, "#0 main"));
    EXPECT_EQ(lines, (std::vector<std::string>{top, "│ 2024-03-05 14:07:09.123", middle, "│ 🐛 m", bottom}));
}

TEST(BoxedLogPrinterTest, InvalidUtf8PassesThrough)
{
    const std::string bad = "bad \xFF\xFE bytes";
    const auto lines = BoxedLogPrinter().log(event(LogLevel::debug, bad, bad));
    // Invalid bytes are copied as they are.
    EXPECT_EQ(lines[1], "│ " + bad);
}

TEST(LevelBasedLogFilterTest, Table)
{
    const LogLevel levels[] = {LogLevel::trace, LogLevel::debug,  LogLevel::info, LogLevel::warning,
                               LogLevel::error, LogLevel::fatal};
    for (LogLevel threshold : {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warning,
                               LogLevel::error, LogLevel::fatal, LogLevel::off}) {
        const LevelBasedLogFilter filter(threshold);
        for (LogLevel level : levels) {
            // Joins threshold and level into one number to tell the failing pair; this relies on
            // the enum order that the comparison below also uses.
            SCOPED_TRACE(static_cast<int>(threshold) * 10 + static_cast<int>(level));
            // off suppresses every level; any other threshold passes itself and every level above
            // it.
            EXPECT_EQ(filter.shouldLog(level), threshold != LogLevel::off && level >= threshold);
        }
    }
}

} // namespace
} // namespace tandrel
