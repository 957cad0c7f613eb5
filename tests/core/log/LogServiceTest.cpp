/*
 * Tests the logging service through captured standard output. The tests cover which calls each
 * level lets through, the exact shape of plain, coloured and boxed lines, and the replacement of
 * broken UTF-8. They also cover file logging: creating the folder, the default path, falling back
 * to the console and reporting failed writes. A last test checks that events stay whole under many
 * threads. Each test starts and ends with the service and the configuration manager reset, and
 * expected output is built as a regular expression, with fixed text passed through literal and
 * timestamps matched by pattern.
 */
#include "core/config/ConfigManager.h"
#include "core/log/FileOutput.h"
#include "core/log/LogService.h"
#include "core/notices/NoticeLine.h"
#include "core/paths/AppPaths.h"
#include "core/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tandrel {
namespace {

// The escape byte that begins each ANSI colour sequence on the console; file output is expected to
// contain none of these.
const std::string esc = "\x1B";
// Timestamp of plain lines: the date, a T, then the time with six fractional digits. The boxed
// format uses a space and three digits instead.
const std::string isoTime = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6})";

std::string readFile(const std::string& path)
{
    // Reads in binary so the comparison sees exactly the bytes written; a file that cannot be
    // opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Escapes a literal for use inside a regular expression.
std::string literal(const std::string& text)
{
    // Each of these characters gets a backslash before it, because $& in the replacement stands
    // for the matched character; "[E]" becomes "\[E\]".
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

class LogServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // File-logging tests write into this directory, so it must exist before anything runs.
        ASSERT_TRUE(dir_.isValid());
        // The logger and the configuration keep static state, so whatever an earlier test's init
        // left there is cleared first.
        LogService::reset();
        ConfigManager::reset();
    }

    void TearDown() override
    {
        // Reset again, so a file target or level set here never reaches the next test, including
        // tests outside this fixture.
        LogService::reset();
        ConfigManager::reset();
    }

    // Runs init with the configuration (its log path also handed to the configuration manager)
    // and returns what it printed.
    static std::string init(const AppConfig& config)
    {
        ConfigManager::setAppConfigForTesting(config);
        // Capture starts before init because init itself prints the settings line and any setup
        // errors.
        testing::internal::CaptureStdout();
        test::run(LogService::init(config));
        return testing::internal::GetCapturedStdout();
    }

    static AppConfig withLevel(const std::string& level)
    {
        AppConfig config;
        config.logLevel = level;
        return config;
    }

    template <class F>
    static std::string printedBy(F&& calls)
    {
        // Returns, in order, everything the calls print to standard output.
        testing::internal::CaptureStdout();
        calls();
        return testing::internal::GetCapturedStdout();
    }

    // Absolute path inside the temporary directory, which is deleted together with the fixture.
    std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    QTemporaryDir dir_;
};

// One call at each of four levels, each with a distinct message, so a search of the output shows
// which calls passed the level filter.
void logOneOfEach()
{
    LogService::d("the-debug");
    LogService::i("the-info");
    LogService::w("the-warning");
    LogService::e("the-error");
}

TEST_F(LogServiceTest, NothingIsWrittenBeforeInit)
{
    // Before init no level is enabled, not even error, although level() already reports the
    // default of info.
    EXPECT_FALSE(LogService::enabled(LogLevel::error));
    EXPECT_EQ(LogService::level(), LogLevel::info);
    EXPECT_EQ(printedBy([] {
                  logOneOfEach();
                  LogService::warning("w", "x");
                  LogService::error("e", "x", "#0 main");
              }),
              "");
}

TEST_F(LogServiceTest, MapLogLevel)
{
    // Names match without regard to case. Any other name maps to info, including near misses such
    // as warn, fatal and verbose, and the empty string.
    const std::vector<std::pair<std::string, LogLevel>> cases = {
        {"trace", LogLevel::trace}, {"DEBUG", LogLevel::debug},     {"info", LogLevel::info},
        {"WARNING", LogLevel::warning}, {"Warning", LogLevel::warning}, {"error", LogLevel::error},
        {"OFF", LogLevel::off},     {"fatal", LogLevel::info},      {"warn", LogLevel::info},
        {"verbose", LogLevel::info}, {"", LogLevel::info},
    };
    for (const auto& [name, level] : cases)
        EXPECT_EQ(LogService::mapLogLevel(name), level) << name;
}

TEST_F(LogServiceTest, WhichCallsAreWrittenForEachLevel)
{
    struct Case {
        std::string logLevel;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {"trace", {"the-debug", "the-info", "the-warning", "the-error"}},
        {"debug", {"the-debug", "the-info", "the-warning", "the-error"}},
        {"info", {"the-info", "the-warning", "the-error"}},
        {"WARNING", {"the-warning", "the-error"}},
        {"error", {"the-error"}},
        {"off", {}},
        {"chatty", {"the-info", "the-warning", "the-error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLevel);
        // Each case resets and runs init again, so the previous case's level does not carry over.
        LogService::reset();
        init(withLevel(c.logLevel));
        const auto output = printedBy(logOneOfEach);
        for (const char* message : {"the-debug", "the-info", "the-warning", "the-error"}) {
            const bool expected = std::find(c.written.begin(), c.written.end(), message) != c.written.end();
            EXPECT_EQ(output.find(message) != std::string::npos, expected) << message << " in\n" << output;
        }
        // Counting newlines checks that each passing call printed exactly one line and that
        // nothing else was captured.
        std::size_t lines = 0;
        for (char ch : output)
            lines += ch == '\n';
        EXPECT_EQ(lines, c.written.size()) << output;
    }
}

TEST_F(LogServiceTest, InitPrintsTheSettings)
{
    AppConfig config = withLevel("WARNING");
    config.prettyLogs = true;
    // The level is echoed as spelled in the config, in its original case.
    EXPECT_EQ(init(config), "Log level: WARNING, Pretty Logs: true, File Logging: false\n");
    EXPECT_EQ(LogService::level(), LogLevel::warning);
}

TEST_F(LogServiceTest, PlainErrorLineShowsTheErrorTwice)
{
    init(withLevel("info"));
    const auto output = printedBy([] { LogService::e("upload failed", "disk full"); });
    // The error text follows the message on its own line and is repeated at the end after two
    // spaces as an ERROR: suffix.
    const std::regex expected(literal(esc + "[38;5;196m[E]" + esc + "[0m") + " TIME: " + isoTime
                              + literal(" upload failed\nError: disk full  ERROR: disk full\n"));
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST_F(LogServiceTest, ErrorWithStackTraceCarriesBoth)
{
    init(withLevel("info"));
    const auto output = printedBy([] { LogService::error("failed", "bad", "#0 main\n#1 start"); });
    const std::regex expected(literal(esc + "[38;5;196m[E]" + esc + "[0m") + " TIME: " + isoTime
                              + literal(" failed\nError: bad\nStack trace:\n#0 main\n#1 start  ERROR: bad\n"));
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST_F(LogServiceTest, WarningWithAnErrorHasNoErrorSuffix)
{
    init(withLevel("info"));
    const auto output = printedBy([] { LogService::warning("careful", "it broke"); });
    // A warning shows the error line but, unlike an error, ends without the ERROR: suffix.
    const std::regex expected(literal(esc + "[38;5;208m[W]" + esc + "[0m") + " TIME: " + isoTime
                              + literal(" careful\nError: it broke\n"));
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST_F(LogServiceTest, DebugAndInfoLines)
{
    init(withLevel("debug"));
    const auto output = printedBy([] {
        LogService::debug("one");
        LogService::i("two");
    });
    // The debug line carries no colour sequence, while the info line does.
    const std::regex expected("\\[D\\] TIME: " + isoTime + " one\n" + literal(esc + "[38;5;12m[I]" + esc + "[0m")
                              + " TIME: " + isoTime + " two\n");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST_F(LogServiceTest, BrokenUtf8FromOutsideIsReplacedInEveryPart)
{
    // Both the plain and the boxed format must replace bad bytes.
    for (const bool pretty : {false, true}) {
        AppConfig config = withLevel("debug");
        config.prettyLogs = pretty;
        init(config);
        // The message, the error and the stack trace each carry bytes that are not valid UTF-8.
        const auto output = printedBy([] { LogService::error("reply \xC0\xAF", "body \xFF", "#0 \xED\xA0\x80"); });
        EXPECT_TRUE(isValidUtf8(output)) << output;
        // Each invalid byte becomes one U+FFFD: two bad bytes give two replacements, three give
        // three.
        for (const std::string piece : {"reply \uFFFD\uFFFD", "body \uFFFD", "#0 \uFFFD\uFFFD\uFFFD"})
            EXPECT_NE(output.find(piece), std::string::npos) << pretty << ": " << output;
    }
}

TEST_F(LogServiceTest, BoxedFormatShape)
{
    AppConfig config = withLevel("debug");
    config.prettyLogs = true;
    init(config);
    // A message containing a newline becomes one box row per line, each row with the level's
    // marker.
    const auto output = printedBy([] { LogService::d("first\nsecond"); });
    std::string top = "┌";
    std::string middle = "├";
    std::string bottom = "└";
    // Each rule is a corner followed by 79 line characters; the middle rule uses a dashed
    // character to separate the time from the message.
    for (int i = 0; i < 79; ++i) {
        top += "─";
        middle += "┄";
        bottom += "─";
    }
    // Inside the box the time uses a space instead of T and only three fractional digits.
    const std::regex expected(top + "\n│ \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\n" + middle
                              + "\n│ 🐛 first\n│ 🐛 second\n" + bottom + "\n");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST_F(LogServiceTest, FileLoggingCreatesTheFolderAndWritesWithoutColours)
{
    AppConfig config = withLevel("info");
    config.useFileLogging = true;
    // Two folder levels are missing, so init has to create both.
    config.logFilePath = path("missing/deeper/app.log");
    EXPECT_EQ(init(config), "Log level: info, Pretty Logs: false, File Logging: true\nLogging to file: "
                                + *config.logFilePath + "\n");

    const auto console = printedBy([] {
        LogService::e("upload failed", "disk full");
        LogService::i("done \xFF\xFE");
    });

    const auto file = readFile(*config.logFilePath);
    // The file holds the same events in the same order as the console, with only the colour
    // sequences removed.
    EXPECT_EQ(file, FileOutput::stripAnsiCodes(console));
    EXPECT_EQ(file.find(esc), std::string::npos) << file;
    // Invalid bytes are replaced before they reach the file as well.
    EXPECT_TRUE(std::regex_match(file, std::regex("\\[E\\] TIME: " + isoTime
                                                  + " upload failed\nError: disk full  ERROR: disk full\n"
                                                    "\\[I\\] TIME: "
                                                  + isoTime + " done \uFFFD\uFFFD\n")))
        << file;

    struct stat info {};
    ASSERT_EQ(::stat(config.logFilePath->c_str(), &info), 0);
    // Only the owner may read and write the log file; the low nine permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogServiceTest, EmptyLogFilePathUsesTheDefaultFile)
{
    // Redirects the logs folder into the temporary directory so the default file lands there; the
    // override is cleared right after init so it reaches no other test.
    AppPaths::setOverrides({.logs = path("default-logs")});
    AppConfig config = withLevel("info");
    config.useFileLogging = true;
    // An empty path counts as unset and selects tandrel.log in the logs folder.
    config.logFilePath = "";
    const auto output = init(config);
    AppPaths::clearOverrides();

    const auto expected = path("default-logs/tandrel.log");
    EXPECT_NE(output.find("Logging to file: " + expected + "\n"), std::string::npos) << output;
    printedBy([] { LogService::i("to the default file"); });
    EXPECT_NE(readFile(expected).find("to the default file"), std::string::npos);
}

TEST_F(LogServiceTest, UnusableLogFolderFallsBackToTheConsole)
{
    // A plain file sits where a log folder is needed, so creating the folder fails.
    std::ofstream(path("plain-file")) << "x";
    AppConfig config = withLevel("info");
    config.useFileLogging = true;
    config.logFilePath = path("plain-file/app.log");
    NoticeLine::reset();
    const auto output = init(config);
    EXPECT_NE(output.find("Error setting up file logging: "), std::string::npos) << output;
    EXPECT_EQ(output.find("Logging to file: "), std::string::npos) << output;
    // After the failure, events still reach the console.
    EXPECT_NE(printedBy([] { LogService::i("still here"); }).find("still here"), std::string::npos);
    // Told as a bad configuration field is: the window's line, and a warning of the log itself.
    const auto told = output.find("The log file " + path("plain-file/app.log") + " cannot be used");
    ASSERT_NE(told, std::string::npos) << output;
    // rfind looks for the [W] marker at or before the notice text, so the problem is reported as a
    // warning line of the log itself.
    EXPECT_NE(output.rfind("[W]", told), std::string::npos) << output;
    EXPECT_NE(output.find("To fix: set logFilePath", told), std::string::npos) << output;
    EXPECT_NE(NoticeLine::text().find("log file cannot be written"), std::string::npos) << NoticeLine::text();
    NoticeLine::reset();
}

TEST_F(LogServiceTest, FailedFileWriteIsReportedAndTheConsoleKeepsTheEvent)
{
    // Every write to /dev/full fails as if the disk were full, so each event's write to the file
    // fails.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full";
    AppConfig config = withLevel("info");
    config.useFileLogging = true;
    config.logFilePath = "/dev/full";
    init(config);
    const auto output = printedBy([] {
        LogService::i("first");
        LogService::i("second");
    });
    EXPECT_NE(output.find("first"), std::string::npos) << output;
    EXPECT_NE(output.find("second"), std::string::npos) << output;
    std::size_t reports = 0;
    for (auto at = output.find("Error writing to log file: "); at != std::string::npos;
         at = output.find("Error writing to log file: ", at + 1))
        ++reports;
    // Each failed write is reported separately, so two events give two reports.
    EXPECT_EQ(reports, 2u) << output;
}

TEST_F(LogServiceTest, EventsFromManyThreadsStayWhole)
{
    AppConfig config = withLevel("info");
    // The boxed format spreads each event over six lines, so any interleaving between threads
    // would break a box.
    config.prettyLogs = true;
    config.useFileLogging = true;
    config.logFilePath = path("threads.log");
    init(config);

    constexpr int threadCount = 8;
    constexpr int eventsPerThread = 50;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < eventsPerThread; ++n)
                LogService::i("thread " + std::to_string(t) + "\nthread " + std::to_string(t));
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto console = testing::internal::GetCapturedStdout();
    const auto file = readFile(*config.logFilePath);
    // The console and the file received the events in the same order.
    EXPECT_EQ(FileOutput::stripAnsiCodes(console), file);

    // Every box: top, time, middle, two message lines of one thread, bottom.
    std::vector<std::string> lines;
    std::stringstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Eight threads times fifty events times six lines comes to 2400 lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threadCount * eventsPerThread * 6));
    for (std::size_t i = 0; i < lines.size(); i += 6) {
        ASSERT_TRUE(lines[i].starts_with("┌")) << i;
        ASSERT_TRUE(lines[i + 2].starts_with("├")) << i;
        ASSERT_TRUE(lines[i + 3].starts_with("│ 💡 thread ")) << i;
        // Both message lines of a box are equal, so each box holds a single thread's event.
        ASSERT_EQ(lines[i + 3], lines[i + 4]) << i;
        ASSERT_TRUE(lines[i + 5].starts_with("└")) << i;
    }
}

} // namespace
} // namespace tandrel
