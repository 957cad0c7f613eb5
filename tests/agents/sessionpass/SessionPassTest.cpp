// The session pass: collecting entries, the saved document, and its post to the fake backend.

#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/support/SafeFiles.h"

#include "api/client/TandrelApi.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "fakebackend/FakeBackend.h"
#include "core/paths/AppPaths.h"
#include "support/DecimalCommaLocale.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path)
{
    // Read in binary so the text can be compared byte for byte with Json::dump(2).
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns an empty list when the folder does not exist, and sorts the paths so the order does not
// depend on the filesystem.
std::vector<fs::path> filesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A fixed local time, so file names and keys are known in advance.
std::chrono::system_clock::time_point fixedTime()
{
    // A local QDateTime is converted to epoch milliseconds, so the file names, formatted from
    // local time as year-month-day-hour-minute-second, come out the same in any time zone.
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

class SessionPassTest : public ::testing::Test {
protected:
    // Documents is redirected into the temporary home, the clock is fixed and the app version is
    // set for the document. The API provider returns the client's session pass API aimed at the
    // fake backend; posting also needs a realtime session id, as the test without one shows.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = documents().string()});
        pass.setClock([] { return fixedTime(); });
        pass.setAppVersion("1.2.3");
        pass.setSessionPassApiProvider([this]() -> std::optional<api::SessionPassApi> {
            return client.getSessionPassApi();
        });
    }
    void TearDown() override { AppPaths::clearOverrides(); }

    fs::path documents() const { return fs::path(home.path().toStdString()) / "Documents"; }
    // Every saved document goes under Documents/Tandrel/SessionLogs/<session folder>.
    fs::path logs() const { return documents() / "Tandrel" / "SessionLogs"; }

    // Keeps only the session pass posts, in the order they were recorded.
    std::vector<fakebackend::RecordedRequest> posts() const
    {
        std::vector<fakebackend::RecordedRequest> out;
        for (const auto& r : backend.requests())
            if (r.route == "appendSessionPassEntry")
                out.push_back(r);
        return out;
    }

    QTemporaryDir home;
    fakebackend::FakeBackend backend;
    // Built from backend.baseUrl(), so `backend` must stay declared before `client`.
    api::TandrelApi client{backend.baseUrl(), {}};
    // A local instance, so these tests do not touch the process-wide pass, except the last test.
    SessionPassImpl pass;
    std::shared_ptr<RecordingDAWFacade> facade = std::make_shared<RecordingDAWFacade>();
};

TEST_F(SessionPassTest, RepeatedKeysCollectTheirValuesInOrder)
{
    pass.addToSessionPass("speech", Json{{"user", "a"}});
    pass.addToSessionPass("speech", Json{{"user", "b"}});
    pass.addToSessionPass("speech", Json{{"user", "c"}});
    // A second value under a key is appended flat: [1] followed by 2 gives [1, 2], not [[1], 2].
    pass.addToSessionPass("list", Json::array({1}));
    pass.addToSessionPass("list", 2);
    pass.addCost(Json{{"total_cost", 0.5}});
    EXPECT_EQ(pass.entries().at("speech"), Json::array({Json{{"user", "a"}}, Json{{"user", "b"}}, Json{{"user", "c"}}}));
    EXPECT_EQ(pass.entries().at("list"), Json::array({1, 2}));
    // A key added once keeps its bare value, not a one-element array.
    EXPECT_EQ(pass.entries().at("cost"), (Json{{"total_cost", 0.5}}));
}

TEST_F(SessionPassTest, ValuesEncodedLaterKeepTheirPlaceAndAreEncodedOnceWhenRead)
{
    int encoded = 0;
    // The encoder is stored and not called yet; it runs the first time entries() is read.
    pass.addEncodedLater("sessionState", [&encoded] {
        ++encoded;
        return Json{{"tracks", 1}};
    });
    pass.addToSessionPass("toolInfo", Json{{"tool_name", "a"}});
    pass.addEncodedLater("sessionState", [&encoded] {
        ++encoded;
        return Json{{"tracks", 2}};
    });
    pass.addEncodedLater("single", [] { return Json::array({1}); });
    pass.addEncodedLater("broken", []() -> Json { throw std::runtime_error("no snapshot"); });
    EXPECT_EQ(encoded, 0) << "encoding waits for the document to be read";

    const Json& entries = pass.entries();
    EXPECT_EQ(encoded, 2);
    // Two deferred values under one key collect into an array, like direct adds do.
    EXPECT_EQ(entries.at("sessionState"), Json::array({Json{{"tracks", 1}}, Json{{"tracks", 2}}}));
    EXPECT_EQ(entries.at("single"), Json::array({1}));
    // An encoder that throws leaves null in its slot; the read itself does not fail.
    EXPECT_TRUE(entries.at("broken").is_null());
    std::vector<std::string> keys;
    for (const auto& item : entries.items())
        keys.push_back(item.key());
    // Deferred keys keep the position of their first add, relative to direct adds.
    EXPECT_EQ(keys, (std::vector<std::string>{"sessionState", "toolInfo", "single", "broken"}));

    pass.entries();
    EXPECT_EQ(encoded, 2) << "each value is encoded once";
}

TEST_F(SessionPassTest, ASavedDocumentHoldsTheEncodedValues)
{
    pass.addEncodedLater("sessionState", [] { return Json{{"tracks", 3}}; });
    // Saving reads the entries, so the deferred value is encoded into the file.
    run(pass.saveSessionPassJson("Later"));
    const auto document = Json::parse(readFile(logs() / "Later" / "2024-03-05-14-07-09.json"));
    EXPECT_EQ(document.at("sessionState"), (Json{{"tracks", 3}}));
}

TEST_F(SessionPassTest, AgentRequestsAndResponsesAreSpeech)
{
    pass.addAgentRequest("OrchestratorAgent", "TrackAgent", "make a track");
    pass.addAgentResponse("OrchestratorAgent", "TrackAgent", "made");
    EXPECT_EQ(pass.entries().at("speech"),
              Json::array({Json{{"agent(OrchestratorAgent)_to_agent(TrackAgent)", "make a track"}},
                           Json{{"agent(OrchestratorAgent)_to_agent(TrackAgent)_response", "made"}}}));
}

TEST_F(SessionPassTest, SavesThePrettyDocumentAndPostsItUnderTheSessionKey)
{
    pass.setRealtimeSessionId("rt-42");
    pass.addToSessionPass("speech", Json{{"user", "hello"}});
    // "Mix: Final" becomes folder "Mix_ Final", with the colon replaced. In the entry key,
    // "Mix__Final", the space is replaced too.
    run(pass.saveSessionPassJson("Mix: Final"));

    const auto file = logs() / "Mix_ Final" / "2024-03-05-14-07-09.json";
    ASSERT_TRUE(fs::exists(file)) << pass.lastSavedPath();
    const auto text = readFile(file);
    const auto document = Json::parse(text);
    // The file holds exactly the document pretty-printed with two-space indent.
    EXPECT_EQ(text, document.dump(2));
    EXPECT_EQ(document.at("speech"), (Json{{"user", "hello"}}));
    EXPECT_EQ(document.at("appVersion"), "1.2.3");
    for (const char* key : {"platform", "device", "osVersion", "cpu", "memory"})
        EXPECT_TRUE(document.at("system").contains(key)) << key;
    EXPECT_TRUE(document.at("system").at("cpu").is_number_integer());
    EXPECT_NE(document.at("system").at("memory").get<std::string>().find(" GB"), std::string::npos);

    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    const auto body = Json::parse(sent[0].body);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    // The post body has exactly these three keys, in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "entry", "proToolsSessionName"}));
    EXPECT_EQ(body.at("sessionId"), "rt-42");
    EXPECT_EQ(body.at("proToolsSessionName"), "Mix: Final");
    EXPECT_EQ(body.at("entry").at("key"), "Mix__Final-2024-03-05-14-07-09");
    EXPECT_EQ(body.at("entry").at("value"), document);
    EXPECT_EQ(body.at("entry").at("timestamp"),
              std::chrono::duration_cast<std::chrono::milliseconds>(fixedTime().time_since_epoch()).count());
    EXPECT_FALSE(body.at("entry").contains("id"));
    EXPECT_FALSE(body.contains("app"));

    // A finished save clears the collected entries.
    EXPECT_TRUE(pass.entries().empty());
}

TEST_F(SessionPassTest, TheMemoryIsGigabytesWithTwoDecimalsAfterAPointInEveryLocale)
{
    // Requires digits, a point, exactly two decimals and " GB".
    const std::regex size(R"([0-9]+\.[0-9]{2} GB)");
    const auto memory = [this] { return pass.getSystemInfo().at("memory").get<std::string>(); };
    EXPECT_TRUE(std::regex_match(memory(), size)) << memory();
    DecimalCommaLocale comma;
    // Switches the process to a decimal-comma locale when one is installed; otherwise the second
    // check is skipped.
    if (!comma.active())
        GTEST_SKIP() << comma.missing();
    EXPECT_TRUE(std::regex_match(memory(), size)) << memory();
}

TEST_F(SessionPassTest, WithoutRealtimeSessionTheDocumentIsWrittenButNotSent)
{
    pass.addToSessionPass("speech", Json{{"user", "x"}});
    run(pass.saveSessionPassJson("Song"));
    EXPECT_EQ(filesUnder(logs() / "Song").size(), 1u);
    EXPECT_TRUE(posts().empty());
}

TEST_F(SessionPassTest, UnreachableBackendWarnsAndKeepsTheFile)
{
    // The 500 from the backend is only a warning: the file is kept and the entries are still
    // cleared.
    backend.script("appendSessionPassEntry", {{500, R"({"detail":"down"})"}});
    pass.setRealtimeSessionId("rt-1");
    pass.addToSessionPass("speech", Json{{"user", "x"}});
    LogCapture log;
    run(pass.saveSessionPassJson("Song"));
    EXPECT_TRUE(log.contains("Failed to send SessionPass entry (network): ")) << log.text();
    EXPECT_EQ(filesUnder(logs() / "Song").size(), 1u);
    EXPECT_TRUE(pass.entries().empty());
}

TEST_F(SessionPassTest, TwoSavesInOneSecondKeepBothFiles)
{
    pass.addToSessionPass("n", 1);
    run(pass.saveSessionPassJson("Song"));
    const fs::path first = pass.lastSavedPath();
    pass.addToSessionPass("n", 2);
    run(pass.saveSessionPassJson("Song"));
    const fs::path second = pass.lastSavedPath();
    EXPECT_EQ(filesUnder(logs() / "Song").size(), 2u);
    // A second save in the same second gets a "-2" suffix instead of overwriting the first file.
    EXPECT_EQ(first.filename(), "2024-03-05-14-07-09.json");
    EXPECT_EQ(second.filename(), "2024-03-05-14-07-09-2.json");
    EXPECT_EQ(Json::parse(readFile(first)).at("n"), 1);
    EXPECT_EQ(Json::parse(readFile(second)).at("n"), 2);
}

TEST_F(SessionPassTest, SessionNamesNeverLeaveTheLogsFolder)
{
    // "." and ".." map to unnamed_session, and slashes, backslashes and control characters become
    // "_". A 300-byte name is cut to maxSegmentBytes.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"..", "unnamed_session"},
        {".", "unnamed_session"},
        {"../../outside", ".._.._outside"},
        {"a/b\\c", "a_b_c"},
        {std::string("tab\there\nnew"), "tab_here_new"},
        {std::string(300, 'x'), std::string(maxSegmentBytes, 'x')},
    };
    for (const auto& [name, folder] : cases) {
        SCOPED_TRACE(name);
        // Each case adds an entry before it saves.
        pass.addToSessionPass("k", 1);
        run(pass.saveSessionPassJson(name));
        EXPECT_EQ(fs::path(pass.lastSavedPath()).parent_path(), logs() / folder);
    }
    // Everything written stays below the logs folder.
    for (const auto& item : fs::recursive_directory_iterator(home.path().toStdString()))
        if (item.is_regular_file())
            EXPECT_EQ(item.path().string().rfind(logs().string(), 0), 0u) << item.path();
}

TEST_F(SessionPassTest, EntriesAddedWhileSavingGoToTheNextDocument)
{
    // The backend holds its reply for 300 ms, so the save is still pending while an entry is
    // added.
    backend.script("appendSessionPassEntry", {{200, R"({"ok":true,"id":"e","storedAt":"x"})", 300ms}});
    pass.setRealtimeSessionId("rt-1");
    pass.addToSessionPass("before", 1);
    bool done = false;
    auto save = [&]() -> QCoro::Task<void> {
        co_await pass.saveSessionPassJson("Song");
        done = true;
    };
    auto task = save();
    // Once the post is recorded, the document has already been built; "during" arrives after that.
    ASSERT_TRUE(waitUntil([&] { return backend.requests().size() == 1; }));
    pass.addToSessionPass("during", 2);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The entry added mid-save survives the clear and waits for the next document.
    EXPECT_EQ(pass.entries(), (Json{{"during", 2}}));
    const auto files = filesUnder(logs() / "Song");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(Json::parse(readFile(files[0])).contains("during"));
}

TEST_F(SessionPassTest, ClosingARequestWithAnUnnamedSessionUsesUnnamedSession)
{
    // An empty DAW session name is replaced by unnamed_session while a tool request is active.
    facade->always("getSessionName", FakeAnswer::withValue(std::string()));
    run(pass.onToolRequestStarted(facade));
    EXPECT_TRUE(pass.isToolRequestActive());
    EXPECT_EQ(pass.currentSessionName(), "unnamed_session");

    facade->always("getSessionName", FakeAnswer::withValue(std::string()));
    pass.startMetricsRecording();
    // Closing the request writes prompt_metrics, because metrics recording was started, and then
    // clears both the active flag and the session name.
    run(pass.saveSessionPassAfterUserPrompt(facade));
    const auto files = filesUnder(logs() / "unnamed_session");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(Json::parse(readFile(files[0])).contains("prompt_metrics"));
    EXPECT_FALSE(pass.isToolRequestActive());
    EXPECT_FALSE(pass.currentSessionName().has_value());
}

TEST_F(SessionPassTest, ClosingARequestUsesTheDawSessionName)
{
    facade->always("getSessionName", FakeAnswer::withValue(std::string("Verse Edit")));
    run(pass.saveSessionPassAfterUserPrompt(facade));
    EXPECT_EQ(filesUnder(logs() / "Verse Edit").size(), 1u);
}

TEST_F(SessionPassTest, AFolderThatCannotBeMadeIsLoggedAndTheEntriesAreDropped)
{
    // Documents/Tandrel is a file, so the logs folder cannot be made.
    fs::create_directories(documents());
    // A plain file named Tandrel stands where the folder should be, so creating the logs folder
    // fails.
    std::ofstream(documents() / "Tandrel") << "in the way";
    pass.setRealtimeSessionId("rt-1");
    pass.addToSessionPass("speech", Json{{"user", "x"}});
    LogCapture log;
    // The failure is logged rather than thrown; the entries are dropped and nothing is posted.
    EXPECT_NO_THROW(run(pass.saveSessionPassJson("Song")));
    EXPECT_TRUE(log.contains("Failed to save session pass: ")) << log.text();
    EXPECT_TRUE(pass.entries().empty());
    EXPECT_TRUE(posts().empty());
}

TEST_F(SessionPassTest, CollectingIsBounded)
{
    // With N = maxValuesPerKey, the values 0 to N+4 are added. The oldest five are dropped,
    // leaving 5 through N+4.
    for (std::size_t i = 0; i < SessionPassImpl::maxValuesPerKey + 5; ++i)
        pass.addToSessionPass("speech", static_cast<std::int64_t>(i));
    const auto& speech = pass.entries().at("speech");
    ASSERT_EQ(speech.size(), SessionPassImpl::maxValuesPerKey);
    EXPECT_EQ(speech.back(), SessionPassImpl::maxValuesPerKey + 4);
    EXPECT_EQ(speech.front(), 5);

    // Keys past the limit are ignored, so the count stops at maxKeys; "speech" is one of them.
    for (std::size_t i = 0; i < SessionPassImpl::maxKeys + 10; ++i)
        pass.addToSessionPass("key" + std::to_string(i), 1);
    EXPECT_EQ(pass.entries().size(), SessionPassImpl::maxKeys);
}

TEST_F(SessionPassTest, ProcessWideInstanceIsOneAndResettable)
{
    auto& first = SessionPassImpl::instance();
    first.addToSessionPass("k", 1);
    EXPECT_EQ(&SessionPassImpl::instance(), &first);
    // After a reset, instance() gives a fresh, empty pass; the second reset leaves none behind for
    // later tests.
    SessionPassImpl::resetInstance();
    EXPECT_TRUE(SessionPassImpl::instance().entries().empty());
    SessionPassImpl::resetInstance();
}

} // namespace
} // namespace tandrel::test
