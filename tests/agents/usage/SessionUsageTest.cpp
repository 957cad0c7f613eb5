// The session usage files: their exact layout, the running total and the projection snapshots.

#include "agents/usage/SessionUsageImpl.h"

#include "core/paths/AppPaths.h"
#include "core/paths/FileSystemKinds.h"
#include "core/paths/MoveAside.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;
namespace fs = std::filesystem;

// Reads the whole file byte for byte so tests can compare exact layout, including the absence of a
// trailing newline; a file that cannot be opened gives empty text.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first so a test can plant a file before the code under test has made
// the session folder; binary mode writes the bytes unchanged.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Built from local wall-clock fields, so the timestamp string in usageRecord matches in any time
// zone the tests run in.
std::chrono::system_clock::time_point fixedTime()
{
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

// A completed response with extra fields (object, status, output) that the saved usage record is
// expected to leave out.
Json response(const std::string& id, Json usage)
{
    return Json{{"id", id}, {"object", "realtime.response"}, {"status", "completed"}, {"output", Json::array()},
                {"usage", std::move(usage)}};
}

// The record expected on disk for a response: the id and usage are kept, conversation_id is null
// and the timestamp comes from the fixed clock. Tests compare its dump(2) text with the file byte
// for byte, so the keys must come out exactly as the saved record's do.
Json usageRecord(const std::string& id, Json usage)
{
    return Json{{"object", "realtime.response"}, {"conversation_id", nullptr}, {"id", id},
                {"usage", std::move(usage)}, {"timestamp", "2024-03-05-14-07-09"}};
}

// Each test gets a fresh temporary home with its own Documents folder, so every file the code
// under test writes lands inside it and vanishes with it.
class SessionUsageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The overrides must be in place before any path is asked for; TearDown clears them so
        // later tests see the normal paths again.
        AppPaths::setOverrides({.home = home.path().toStdString(),
                                .documents = (fs::path(home.path().toStdString()) / "Documents").string()});
        // With the clock fixed, every record timestamp is the same known string.
        usage.setClock([] { return fixedTime(); });
    }
    void TearDown() override { AppPaths::clearOverrides(); }

    // Spells out the expected folder layout on its own, rather than asking the code under test, so
    // the tests check where files go instead of trusting it.
    fs::path folder(const std::string& id) const
    {
        return fs::path(home.path().toStdString()) / "Documents" / "Tandrel" / "SessionUsage" / id;
    }
    Json total(const std::string& id) { return Json::parse(readFile(usage.totalFile(id))); }

    // Declared before usage, so usage is destroyed first and the temporary folder outlives it.
    QTemporaryDir home;
    SessionUsageImpl usage;
};

TEST_F(SessionUsageTest, RecordsAppendInTheFilesOwnLayout)
{
    const Json firstUsage{{"input_tokens", 1}};
    const Json secondUsage{{"output_tokens", 2}};
    run(usage.saveSessionData(response("r1", firstUsage), "rt-1", SessionDataType::usage));

    // Checks both the file name and that usageFile reports the same path.
    const auto path = folder("rt-1") / "rt-usage-rt-1.json";
    ASSERT_EQ(usage.usageFile("rt-1"), path);
    const auto first = usageRecord("r1", firstUsage).dump(2);
    // A file that did not exist becomes a list holding one record: "[\n", the record with
    // two-space indent, then "]" with no newline after it.
    EXPECT_EQ(readFile(path), "[\n" + first + "]");

    // A second record is joined with ",\n" before the closing bracket, and the first record's text
    // is left as it was.
    run(usage.saveSessionData(response("r2", secondUsage), "rt-1", SessionDataType::usage));
    const auto second = usageRecord("r2", secondUsage).dump(2);
    EXPECT_EQ(readFile(path), "[\n" + first + ",\n" + second + "]");
}

TEST_F(SessionUsageTest, AnEmptyListTakesItsFirstRecordWithoutComma)
{
    // An empty list with padding around it must still take its first record with no leading comma.
    writeFile(folder("rt-1") / "rt-usage-rt-1.json", "  []\n");
    run(usage.saveSessionData(response("r1", Json::object()), "rt-1", SessionDataType::usage));
    EXPECT_EQ(readFile(folder("rt-1") / "rt-usage-rt-1.json"),
              "[\n" + usageRecord("r1", Json::object()).dump(2) + "]");
}

TEST(SessionUsageFiles, AnEmptyListInAnyLayoutTakesItsFirstRecordWithoutComma)
{
    const Json record{{"id", "r1"}};
    const std::string expected = "[\n" + record.dump(2) + "]";
    // Covers no text at all, a bare empty list, and lists padded with spaces, tabs and CRLF inside
    // and around the brackets; each becomes the same one-record text.
    for (const std::string text : {"", "[]", "  []\n", "[ ]", "[\n]", "\t[\r\n\t ]\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SessionUsageImpl::appendedRecordText(text, record), expected);
    }
    // A list with records keeps them, whatever stands before its bracket.
    const auto appended = SessionUsageImpl::appendedRecordText("[1, 2\n ]", record);
    ASSERT_TRUE(appended);
    EXPECT_EQ(Json::parse(*appended), (Json{1, 2, record}));
    // Text that is not a list gives an empty result, leaving the caller to decide what to do with
    // the file.
    EXPECT_FALSE(SessionUsageImpl::appendedRecordText("{\"half\": ", record));
}

TEST_F(SessionUsageTest, AFileThatIsNotAListIsMovedAsideAndStartsAgain)
{
    const auto path = folder("rt-1") / "rt-usage-rt-1.json";
    // Half a list: it opens like one but cannot be parsed, so appending to its text is refused.
    writeFile(path, "[{\"half\": ");
    run(usage.saveSessionData(response("r1", Json::object()), "rt-1", SessionDataType::usage));
    EXPECT_EQ(readFile(path), "[\n" + usageRecord("r1", Json::object()).dump(2) + "]");
    // Exactly one copy must be kept aside, under the file name with a ".corrupt-" suffix, and it
    // must hold the original bytes.
    int kept = 0;
    for (const auto& item : fs::directory_iterator(folder("rt-1")))
        if (item.path().filename().string().rfind("rt-usage-rt-1.json.corrupt-", 0) == 0) {
            ++kept;
            EXPECT_EQ(readFile(item.path()), "[{\"half\": ");
        }
    EXPECT_EQ(kept, 1);
}

// What cannot be kept aside is not written over: the record or the total goes instead, with a
// warning that names the file and why.
TEST_F(SessionUsageTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    // Each case makes moving aside fail a different way. The injected file-system errors make one
    // step fail; beforeEach runs with each name the move tries; why is the reason expected in the
    // log.
    struct Case {
        const char* name;
        FileSystemErrorsForTests errors;
        std::function<void(const std::string& target)> beforeEach;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a rename refused", {.exclusiveRename = EACCES}, {}, std::strerror(EACCES)},
        {"every name beside it taken", {}, [](const std::string& target) { writeFile(target, "taken"); },
         "the 1000 names beside it are all taken"},
    };
    const std::string notAList = "[{\"half\": ";
    const std::string notJson = "{not json";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // A separate session id per case keeps one case's files out of the next case.
        const std::string id = "rt-" + std::to_string(i);
        writeFile(usage.usageFile(id), notAList);
        writeFile(usage.serverFile(id), notAList);
        writeFile(usage.totalFile(id), notJson);
        LogCapture log;
        // The hook is cleared after the two saves so it cannot leak into the next case; the
        // injected errors end with the loop body.
        setBeforeMoveAsideForTests(c.beforeEach);
        ScopedFileSystemErrors errors(c.errors);
        run(usage.saveSessionData(response("r1", Json{{"input_tokens", 7}}), id, SessionDataType::usage));
        // A server-cost save goes through its own list file and also updates the same total.
        run(usage.saveSessionData(Json{{"cost", 0.02}}, id, SessionDataType::serverCost));
        setBeforeMoveAsideForTests({});

        // All three files must be left byte for byte as planted.
        EXPECT_EQ(readFile(usage.usageFile(id)), notAList);
        EXPECT_EQ(readFile(usage.serverFile(id)), notAList);
        EXPECT_EQ(readFile(usage.totalFile(id)), notJson);
        // Each list file gets its own warning; the file name and the error reason are on separate
        // lines.
        for (const auto& file : {usage.usageFile(id), usage.serverFile(id)}) {
            EXPECT_TRUE(log.contains("Session usage file was not a list and could not be moved aside; the record is "
                                     "dropped: " + file.string() + "\nError: " + c.why))
                << log.text();
        }
        // Both saves try to update the unreadable total, so its warning appears exactly twice.
        EXPECT_EQ(log.countLinesStartingWith("Error parsing total usage file, and it could not be moved aside; the "
                                             "total is not updated: " + usage.totalFile(id).string()),
                  2)
            << log.text();
        EXPECT_TRUE(log.contains(usage.totalFile(id).string() + "\nError: " + c.why)) << log.text();
        // No success message at all, since nothing was written.
        EXPECT_FALSE(log.contains("saved to")) << log.text();
    }
}

TEST_F(SessionUsageTest, ServerCostRecordLayout)
{
    // "usage" is a string here, so the saved record is expected to store null for it.
    const Json cost{{"tool_name", "serverCommand"}, {"cost", 0.02}, {"time", 1.5}, {"usage", "not a map"}};
    run(usage.saveSessionData(cost, "rt-1", SessionDataType::serverCost));
    // A missing operation_count is stored as null. The record gains the object tag and the fixed
    // timestamp, and keeps the given tool_name, cost and time.
    const Json expected{{"object", "server.cost"}, {"timestamp", "2024-03-05-14-07-09"},
                        {"tool_name", "serverCommand"}, {"cost", 0.02}, {"time", 1.5},
                        {"operation_count", nullptr}, {"usage", nullptr}};
    EXPECT_EQ(readFile(folder("rt-1") / "server-rt-1.json"), "[\n" + expected.dump(2) + "]");

    // One save counts as one server call; cost and time are added into the totals.
    const auto totals = total("rt-1");
    EXPECT_EQ(totals.at("total_server_calls"), 1);
    EXPECT_DOUBLE_EQ(totals.at("total_server_cost").get<double>(), 0.02);
    EXPECT_DOUBLE_EQ(totals.at("total_server_time").get<double>(), 1.5);
}

TEST_F(SessionUsageTest, ServerOperationsCountAndTokensAddUp)
{
    // An operation_count of 3 counts three calls, and a save without one counts a single call, so
    // 3 + 1 = 4.
    run(usage.saveSessionData(Json{{"operation_count", 3}, {"usage", Json{{"prompt_tokens", 10}, {"total_tokens", 15}}}},
                              "rt-1", SessionDataType::serverCost));
    run(usage.saveSessionData(Json{{"usage", Json{{"prompt_tokens", 5}}}}, "rt-1", SessionDataType::serverCost));
    const auto totals = total("rt-1");
    EXPECT_EQ(totals.at("total_server_calls"), 4);
    // Server usage adds up key by key: prompt_tokens 10 + 5 = 15 and total_tokens 15 from the
    // first save only. The other standard keys appear with zero.
    EXPECT_EQ(totals.at("server_usage"), (Json{{"total_tokens", 15}, {"input_tokens", 0}, {"output_tokens", 0},
                                               {"prompt_tokens", 15}, {"completion_tokens", 0}}));
}

TEST_F(SessionUsageTest, TotalIsInputPlusOutput)
{
    run(usage.saveSessionData(response("r1", Json{{"input_tokens", 100}, {"output_tokens", 50}}), "rt-1",
                              SessionDataType::usage));
    // The reported total_tokens of 999 is ignored.
    run(usage.saveSessionData(
            response("r2", Json{{"total_tokens", 999}, {"input_tokens", 1}, {"output_tokens", 2},
                                {"input_token_details", Json{{"text_tokens", 1}, {"cached_tokens", 1},
                                                             {"cached_tokens_details", Json{{"text_tokens", 1}}}}}}),
            "rt-1", SessionDataType::usage));
    const auto totals = total("rt-1");
    EXPECT_EQ(totals.at("total_calls"), 2);
    // Sums: input 100 + 1 = 101 and output 50 + 2 = 52, so the total is 101 + 52 = 153, always
    // input plus output.
    EXPECT_EQ(totals.at("usage").at("input_tokens"), 101);
    EXPECT_EQ(totals.at("usage").at("output_tokens"), 52);
    EXPECT_EQ(totals.at("usage").at("total_tokens"), 153);
    // Missing detail counters, nested ones included, are filled with zero.
    EXPECT_EQ(totals.at("usage").at("input_token_details"),
              (Json{{"text_tokens", 1}, {"audio_tokens", 0}, {"cached_tokens", 1},
                    {"cached_tokens_details", Json{{"text_tokens", 1}, {"audio_tokens", 0}}}}));
}

TEST_F(SessionUsageTest, TotalFileKeysAndDates)
{
    run(usage.saveSessionData(response("r1", Json{{"input_tokens", 1}}), "rt-1", SessionDataType::usage));
    const auto totals = total("rt-1");
    std::vector<std::string> keys;
    for (auto it = totals.begin(); it != totals.end(); ++it)
        keys.push_back(it.key());
    // The total file keeps this fixed key order; since it is not alphabetical, the check also
    // relies on Json keeping keys in the order they were read.
    EXPECT_EQ(keys, (std::vector<std::string>{"session_id", "start_time", "last_updated", "total_calls",
                                              "total_server_calls", "total_server_cost", "total_server_time",
                                              "server_usage", "usage", "last_operation", "memory_raw_timeline",
                                              "memory_projection_timeline"}));
    EXPECT_EQ(totals.at("session_id"), "rt-1");
    const auto start = totals.at("start_time").get<std::string>();
    // The start time is written in UTC, ending in 'Z'.
    EXPECT_EQ(start.back(), 'Z') << start;
    // The file holds exactly the two-space-indented dump, with no trailing newline.
    EXPECT_EQ(readFile(usage.totalFile("rt-1")), totals.dump(2));
}

TEST_F(SessionUsageTest, CorruptTotalStartsFromZeroAndIsKept)
{
    // An unparsable total is logged, kept aside with the ".corrupt-" suffix, and a fresh total
    // starts counting from this save.
    writeFile(folder("rt-1") / "total-usage-rt-1.json", "{not json");
    LogCapture log;
    run(usage.saveSessionData(response("r1", Json{{"input_tokens", 7}}), "rt-1", SessionDataType::usage));
    EXPECT_TRUE(log.contains("Error parsing total usage file, creating new"));
    EXPECT_EQ(total("rt-1").at("total_calls"), 1);
    bool kept = false;
    for (const auto& item : fs::directory_iterator(folder("rt-1")))
        kept = kept || (item.path().filename().string().rfind("total-usage-rt-1.json.corrupt-", 0) == 0
                        && readFile(item.path()) == "{not json");
    EXPECT_TRUE(kept);
}

TEST_F(SessionUsageTest, StartTimeThatIsNotADateBecomesNow)
{
    // Every field is wrong in a different way: a start time that is not a date, a fractional call
    // count and a fractional char count.
    writeFile(folder("rt-1") / "total-usage-rt-1.json",
              R"({"session_id":"rt-1","start_time":"yesterday","total_calls":4.9,"memory_raw_timeline":[{"chars":8.7}]})");
    // The replacement start time must be no earlier than this. The fixed clock lies well before
    // it, so the fallback takes the current wall time, not the injected clock.
    const auto before = QDateTime::currentDateTimeUtc().addSecs(-1);
    run(usage.saveSessionData(response("r1", Json::object()), "rt-1", SessionDataType::usage));
    const auto totals = total("rt-1");
    const auto start = QDateTime::fromString(QString::fromStdString(totals.at("start_time").get<std::string>()),
                                             Qt::ISODateWithMs);
    EXPECT_GE(start, before);
    // Fractions are cut toward zero: 4.9 is read as 4, plus this call gives 5.
    EXPECT_EQ(totals.at("total_calls"), 5); // 4.9 read as 4, plus this call
    EXPECT_EQ(totals.at("memory_raw_timeline")[0].at("chars"), 8);
    // A timeline entry without approx_tokens gains it as zero.
    EXPECT_EQ(totals.at("memory_raw_timeline")[0].at("approx_tokens"), 0);
}

TEST_F(SessionUsageTest, DatesTheClockCannotHoldBecomeNow)
{
    // Readable dates, but past what the system clock counts (1678 to 2262).
    for (const std::string date : {"9999-12-31T23:59:59.999Z", "2263-01-01T00:00:00Z", "0001-01-01T00:00:00Z"}) {
        SCOPED_TRACE(date);
        const Json file{{"session_id", "rt-1"}, {"start_time", date}, {"last_operation", date},
                        {"memory_raw_timeline", Json::array({Json{{"timestamp", date}, {"chars", 4}}})}};
        const auto before = QDateTime::currentDateTimeUtc().addSecs(-1);
        // Parses the total file's text directly, without touching the disk; an empty result would
        // mean the text was refused as a whole.
        const auto total = SessionUsageImpl::readTotalUsage(file.dump(), "rt-1");
        ASSERT_TRUE(total);
        const auto after = QDateTime::currentDateTimeUtc().addSecs(1);
        // Each date read must land within a second either side of now, whichever field it came
        // from.
        for (const IsoDateTime& time : {total->startTime, total->lastOperation, total->memoryRawTimeline.at(0).timestamp}) {
            const auto read = QDateTime::fromString(QString::fromStdString(time.toIso8601()), Qt::ISODateWithMs);
            EXPECT_GE(read, before) << time.toIso8601();
            EXPECT_LE(read, after) << time.toIso8601();
        }
    }
}

TEST(SessionUsageFiles, CountsStayAtTheEndOfTheIntegerRange)
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    // Counts sit at or next to the ends of the 64-bit range, so every addition below would
    // overflow without clamping.
    const Json file{{"session_id", "rt-1"}, {"total_calls", most}, {"total_server_calls", most - 1},
                    {"server_usage", Json{{"prompt_tokens", most}, {"completion_tokens", least}}},
                    {"usage", Json{{"input_tokens", most}, {"output_tokens", least},
                                   {"input_token_details", Json{{"text_tokens", most}}}}}};
    auto total = SessionUsageImpl::readTotalUsage(file.dump(), "rt-1");
    ASSERT_TRUE(total);
    // Adding usage also counts one call, which must stay at the maximum rather than wrap.
    total->addUsage(Json{{"usage", Json{{"input_tokens", 5}, {"output_tokens", -5},
                                        {"input_token_details", Json{{"text_tokens", most}, {"audio_tokens", 1}}}}}});
    total->addServerData(Json{{"operation_count", 3}, {"usage", Json{{"prompt_tokens", 1}, {"completion_tokens", -1}}}});

    EXPECT_EQ(total->totalCalls, most);
    // most - 1 plus 3 operations clamps to most.
    EXPECT_EQ(total->totalServerCalls, most);
    EXPECT_EQ(total->usage.inputTokens, most);
    EXPECT_EQ(total->usage.outputTokens, least);
    // most plus least is -1, so the total is computed from the clamped parts without overflowing.
    EXPECT_EQ(total->usage.totalTokens, -1); // input plus output, as ever
    EXPECT_EQ(total->usage.inputTokenDetails.textTokens, most);
    EXPECT_EQ(total->serverUsage.at("prompt_tokens"), most);
    EXPECT_EQ(total->serverUsage.at("completion_tokens"), least);
}

TEST_F(SessionUsageTest, ProjectionSnapshotGoesWithTheNextUsageRecordOnly)
{
    // A snapshot of 10 characters is cached per session as 3 approximate tokens.
    run(usage.recordMemoryProjectionSnapshot(10, "rt-1"));
    ASSERT_TRUE(usage.cachedProjection("rt-1"));
    EXPECT_EQ(usage.cachedProjection("rt-1")->approxTokens, 3);

    run(usage.saveSessionData(response("r1", Json::object()), "rt-1", SessionDataType::usage));
    run(usage.saveSessionData(response("r2", Json::object()), "rt-1", SessionDataType::usage));
    const auto records = Json::parse(readFile(usage.usageFile("rt-1")));
    ASSERT_EQ(records.size(), 2u);
    // The cached snapshot rides on the next usage record under memory.projection, with no history
    // count.
    const auto& memory = records[0].at("memory").at("projection");
    EXPECT_EQ(memory.at("chars"), 10);
    EXPECT_EQ(memory.at("approx_tokens"), 3);
    EXPECT_FALSE(memory.contains("history_count"));
    // The snapshot is used once: the second record carries none and the cache entry is gone.
    EXPECT_FALSE(records[1].contains("memory"));
    EXPECT_FALSE(usage.cachedProjection("rt-1"));
}

TEST_F(SessionUsageTest, ProjectionCacheIsBounded)
{
    // Three more sessions than the cache holds; each snapshot belongs to a different session.
    for (std::size_t i = 0; i < SessionUsageImpl::maxCachedProjections + 3; ++i)
        run(usage.recordMemoryProjectionSnapshot(1, "s" + std::to_string(i)));
    // The first session is evicted while the newest is still held.
    EXPECT_FALSE(usage.cachedProjection("s0"));
    EXPECT_TRUE(usage.cachedProjection("s" + std::to_string(SessionUsageImpl::maxCachedProjections + 2)));
}

TEST_F(SessionUsageTest, FileTroubleIsLoggedNeverThrown)
{
    const auto documents = fs::path(home.path().toStdString()) / "Documents";
    fs::create_directories(documents);
    // A plain file named like the app folder stops that folder from being created.
    std::ofstream(documents / "Tandrel") << "in the way";
    LogCapture log;
    // Both kinds of save must report trouble only through the log.
    EXPECT_NO_THROW(run(usage.saveSessionData(response("r1", Json::object()), "rt-1", SessionDataType::usage)));
    EXPECT_NO_THROW(run(usage.saveSessionData(Json::object(), "rt-1", SessionDataType::serverCost)));
    EXPECT_TRUE(log.contains("Failed to update total usage")) << log.text();
    EXPECT_TRUE(log.contains("Failed to save session data: ")) << log.text();
}

TEST_F(SessionUsageTest, EmptySessionIdWritesNothing)
{
    LogCapture log;
    // An empty id is refused before any folder is made.
    run(usage.saveSessionData(response("r1", Json::object()), "", SessionDataType::usage));
    EXPECT_TRUE(log.contains("Cannot save session data: empty sessionId"));
    EXPECT_FALSE(fs::exists(fs::path(home.path().toStdString()) / "Documents" / "Tandrel"));
}

TEST_F(SessionUsageTest, SessionIdsNeverLeaveTheUsageFolder)
{
    const fs::path root = fs::path(home.path().toStdString()) / "Documents" / "Tandrel" / "SessionUsage";
    // Ids that climb out with "..", or that nest with "/", must still map to a single folder
    // directly under the usage root.
    for (const std::string id : {"../../escape", "..", "a/b"}) {
        SCOPED_TRACE(id);
        run(usage.saveSessionData(response("r", Json::object()), id, SessionDataType::usage));
        EXPECT_EQ(usage.usageFile(id).parent_path().parent_path(), root);
    }
    // Nothing may be written anywhere in home outside the usage root.
    for (const auto& item : fs::recursive_directory_iterator(home.path().toStdString()))
        if (item.is_regular_file())
            EXPECT_EQ(item.path().string().rfind(root.string(), 0), 0u) << item.path();
}

TEST_F(SessionUsageTest, SavesStartedTogetherForOneSessionAllLand)
{
    std::vector<QCoro::Task<void>> saves;
    // All twenty saves are started before any is run, so they overlap on one session's files.
    for (int i = 0; i < 20; ++i)
        saves.push_back(usage.saveSessionData(response("r" + std::to_string(i), Json{{"input_tokens", 1}}), "rt-1",
                                              SessionDataType::usage));
    for (auto& save : saves)
        run(std::move(save));
    // Every record lands and every call is counted, so overlapping saves do not overwrite one
    // another.
    EXPECT_EQ(Json::parse(readFile(usage.usageFile("rt-1"))).size(), 20u);
    EXPECT_EQ(total("rt-1").at("total_calls"), 20);
}

} // namespace
} // namespace tandrel::test
