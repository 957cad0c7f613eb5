// The voice conversation's memory and the per-turn payload built from it.

#include "agents/memory/OptimizedSessionMemoryProvider.h"
#include "agents/memory/SessionInfoBuilder.h"

#include "daw/fakes/RecordingDAWFacade.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;

// Builds a successful history entry whose params echo its name, stamped now in local time with
// message "Done"; tests that need more set fields afterwards.
CommandHistoryEntry entry(const std::string& name)
{
    CommandHistoryEntry e;
    e.name = name;
    e.params = Json{{"name", name}};
    e.timestamp = IsoDateTime::local(std::chrono::system_clock::now());
    e.success = true;
    e.message = "Done";
    return e;
}

std::vector<std::string> names(const std::vector<CommandHistoryEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

// Each test gets a fresh recording facade and a provider built on it, so memory never carries over
// between tests.
class SessionMemoryTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDAWFacade> facade = std::make_shared<RecordingDAWFacade>();
    OptimizedSessionMemoryProvider provider{facade};
};

TEST_F(SessionMemoryTest, KeepsTheNewestTenNewestFirstAndThePayloadCarriesThree)
{
    // Eleven commands go into a memory that keeps ten: tool1, the oldest, drops out and the list
    // reads newest first.
    for (int i = 1; i <= 11; ++i)
        provider.addCommand(entry("tool" + std::to_string(i)));

    EXPECT_EQ(names(provider.current().recentInteractions),
              (std::vector<std::string>{"tool11", "tool10", "tool9", "tool8", "tool7", "tool6", "tool5", "tool4",
                                        "tool3", "tool2"}));

    // The payload trims the ten down to the three newest, both in the struct and in its JSON.
    const auto payload = run(provider.createUpdatePayload());
    EXPECT_EQ(names(payload.recentInteractions), (std::vector<std::string>{"tool11", "tool10", "tool9"}));
    EXPECT_EQ(payload.toJson().at("recentInteractions").size(), 3u);
}

TEST_F(SessionMemoryTest, SessionChangingToolsEmptyTheInteractionsAndKeepTheId)
{
    // Each session-changing tool, coming after two ordinary ones, must leave the interactions
    // empty while the id set just before survives.
    for (const std::string tool : {"createSession", "saveSessionAs", "openSession", "openLastSession"}) {
        SCOPED_TRACE(tool);
        provider.updateSessionId("rt-1");
        provider.addCommand(entry("createTrack"));
        provider.addCommand(entry("mute"));
        provider.addCommand(entry(tool));
        EXPECT_TRUE(provider.current().recentInteractions.empty());
        EXPECT_EQ(provider.current().sessionId, "rt-1");
    }
    // A name that merely contains one of them is an ordinary tool.
    provider.addCommand(entry("openSessionFolder"));
    // Only the ordinary tool added after the last clearing is listed, so the count is one.
    EXPECT_EQ(provider.current().recentInteractions.size(), 1u);
}

TEST_F(SessionMemoryTest, UpdatingTheSessionIdKeepsTheInteractions)
{
    // The command comes first here, so the test shows that an id change does not clear what was
    // recorded.
    provider.addCommand(entry("mute"));
    provider.updateSessionId("rt-2");
    EXPECT_EQ(names(provider.current().recentInteractions), std::vector<std::string>{"mute"});
    EXPECT_EQ(run(provider.createUpdatePayload()).sessionId, "rt-2");
}

TEST_F(SessionMemoryTest, PayloadWithoutSessionIdSaysUnknownSession)
{
    // A fresh provider with no id and no commands; the key order is checked as well as the values.
    const auto json = run(provider.createUpdatePayload()).toJson();
    EXPECT_EQ(json.at("sessionId"), "unknown_session");
    EXPECT_EQ(json.at("isFullStateUpdate"), true);
    EXPECT_EQ(json.at("sessionStateDiff"), Json::object());
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"recentInteractions", "fullSessionState", "sessionStateDiff",
                                              "sessionId", "isFullStateUpdate"}));
}

TEST_F(SessionMemoryTest, NewListenersGetTheCurrentMemory)
{
    provider.addCommand(entry("solo"));
    std::optional<OptimizedSessionMemory> heard;
    // The listener is attached after the command, so hearing "solo" shows the stream hands the
    // current memory to a new listener; waitUntil allows the delivery to come later.
    auto subscription = provider.stream().listen([&](const OptimizedSessionMemory& m) { heard = m; });
    ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));
    EXPECT_EQ(names(heard->recentInteractions), std::vector<std::string>{"solo"});
}

TEST_F(SessionMemoryTest, LogsTheMemorySizeWithATokenEstimate)
{
    LogCapture log;
    provider.addCommand(entry("mute"));
    // The expected token estimate is the character count divided by four, rounded up: 401
    // characters give (401 + 3) / 4 = 101.
    const auto chars = json::dumpSafe(provider.current().toJson()).size();
    EXPECT_TRUE(log.contains("OptimizedMemory [Command Added] - Chars: " + std::to_string(chars)
                             + ", Est. Tokens: " + std::to_string((chars + 3) / 4)
                             + ", Command: mute, Total interactions: 1"))
        << log.text();
}

TEST_F(SessionMemoryTest, HistoryEntryJsonKeepsItsKeysAndLocalTime)
{
    auto e = entry("mute");
    // With agentName set, the expected keys end with it.
    e.agentName = "tandrelTrackManager";
    const auto json = e.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "params", "timestamp", "success", "message", "agentName"}));
    const auto stamp = json.at("timestamp").get<std::string>();
    // A 'Z' anywhere in the stamp would mark UTC, so its absence shows a local time.
    EXPECT_EQ(stamp.find('Z'), std::string::npos) << stamp;
    EXPECT_EQ(json.at("message"), "Done");
}

TEST_F(SessionMemoryTest, SessionStateJsonKeysAndEmptySelection)
{
    // Only the selection fails; the other calls keep the recording fake's default answers, so the
    // state is still built and the selection is written as an empty object.
    facade->always("getTimelineSelection", FakeAnswer::failure("no selection"));
    const auto state = run(SessionInfoBuilder::build(facade));
    const auto json = state.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "audioFormat", "bitDepth", "sampleRate", "isRecording",
                                              "isPlaying", "isInterleaved", "startTime", "length", "transportState",
                                              "tracks", "clips", "markers", "timeLineSelectionTicks",
                                              "playbackModes", "recordMode", "editModeOptions"}));
    EXPECT_EQ(json.at("timeLineSelectionTicks"), Json::object());
    EXPECT_TRUE(json.at("isInterleaved").is_null());
    EXPECT_TRUE(json.at("length").is_null());
    EXPECT_EQ(json.at("isRecording"), false);
    EXPECT_EQ(json.at("startTime"), "");
}

TEST_F(SessionMemoryTest, FailingSessionNameGivesTheDefaultStateInThePayload)
{
    // A failing session name counts as missing critical data: the payload still comes, carrying
    // the builder's default state, and the failure is logged.
    facade->always("getSessionName", FakeAnswer::failure("no session"));
    LogCapture log;
    const auto payload = run(provider.createUpdatePayload());
    EXPECT_EQ(payload.fullSessionState, SessionInfoBuilder::defaultState());
    EXPECT_TRUE(log.contains("❌ Failed to build sessionInfo - missing critical data"));
}

TEST_F(SessionMemoryTest, SessionStateReadsBackWhatItWrites)
{
    const auto state = run(SessionInfoBuilder::build(facade));
    const auto json = state.toJson();
    // Round trip: the state read back from its own JSON must write the same JSON again.
    EXPECT_EQ(JsonCodec<SessionState>::read(json, "state").toJson(), json);
}

TEST_F(SessionMemoryTest, PayloadTextIsTheTextOfItsJson)
{
    Track plain;
    plain.id = "t1";
    plain.name = "Lead Vox";
    plain.type = TrackType::audio;
    plain.format = TrackFormat::mono;
    Track odd;
    odd.id = "t2";
    // A name with a non-ASCII letter, quotes, a tab, a backslash and a control byte, so escaping
    // is exercised in both text paths.
    odd.name = "B\u00e4ss \"Sub\"\tline\\ \x01";
    odd.parentFolderName = "Drums";
    Clip clip;
    clip.clipId = "c1";
    clip.clipFullName = "Gtr_01";
    clip.srcStartPoint = TimePoint{Timebase::samples, 12};
    Marker marker;
    marker.id = 3;
    marker.name = "Chorus";

    // Runs once with a selection and once with it failing, since a failed selection is written as
    // an empty object.
    for (const bool withSelection : {true, false}) {
        SCOPED_TRACE(withSelection);
        auto scripted = std::make_shared<RecordingDAWFacade>();
        scripted->always("getTracks", FakeAnswer::withValue(std::vector<Track>{plain, odd}));
        scripted->always("getClipList", FakeAnswer::withValue(std::vector<Clip>{clip}));
        scripted->always("getMarkers", FakeAnswer::withValue(std::vector<Marker>{marker}));
        if (!withSelection)
            scripted->always("getTimelineSelection", FakeAnswer::failure("none"));
        OptimizedSessionMemoryProvider scriptedProvider(scripted);
        scriptedProvider.updateSessionId("rt-\u00fc");
        auto withParams = entry("setVolume");
        // Params with a negative fraction, an array and a nested null, so number and null output
        // are compared too.
        withParams.params = Json{{"value", -6.5}, {"names", Json::array({"A", "B"})}, {"nested", Json{{"x", nullptr}}}};
        withParams.agentName = "tandrelTrackManager";
        scriptedProvider.addCommand(withParams);
        scriptedProvider.addCommand(entry("mute"));

        const auto payload = run(scriptedProvider.createUpdatePayload());
        ASSERT_EQ(payload.fullSessionState.tracks.size(), 2u);
        ASSERT_EQ(payload.fullSessionState.markers.size(), 1u);
        // The payload's own text must equal the safe dump of its JSON, byte for byte.
        EXPECT_EQ(payload.toJsonText(), json::dumpSafe(payload.toJson()));
    }
}

TEST_F(SessionMemoryTest, SessionMemoryCopyCarriesDefaultPreferences)
{
    SessionMemory memory;
    // Both fields are set on the original; the copy passes only a new command history.
    memory.userPreferences.defaultBitDepth = "24";
    memory.sessionId = "backend-1";
    const auto copy = memory.copyWith({.commandHistory = std::vector<CommandHistoryEntry>{entry("a")}});
    // Preferences come back as defaults although the original's were changed, while the session id
    // is carried over.
    EXPECT_EQ(copy.userPreferences, UserPreferences{});
    EXPECT_EQ(copy.sessionId, "backend-1");
    EXPECT_EQ(copy.commandHistory.size(), 1u);
}

} // namespace
} // namespace tandrel::test
