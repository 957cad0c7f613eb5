// With Pro Tools gone, every facade operation ends in an answer (a failure, or the value the
// operation gives for a failed request) instead of waiting on it.

#include "protools/facade/ProToolsFacade.h"

#include "support/LogCapture.h"
#include "FacadeTestBed.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tandrel;
using test::FacadeTestBed;
using test::run;

// Starts the shared test bed and then stops the simulator, so the facade keeps pointing at a host
// that no longer answers. There is no per-test reset, since nothing answers anyway.
class FacadeUnreachable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FacadeTestBed::start();
        // The host goes away after the bridge was set up; its address stays.
        FacadeTestBed::sim().stop();
    }
    static void TearDownTestSuite() { FacadeTestBed::stop(); }

    static ProToolsFacade& facade() { return FacadeTestBed::facade(); }
};

// True only for a failure that carries a message starting with the prefix. A failure without a
// message does not count.
bool failsWith(const CommandResultCore& result, const std::string& prefix)
{
    return !result.isSuccess() && result.error() && result.error()->starts_with(prefix);
}

// Connection checks succeed with false rather than failing. The failed registration is logged
// exactly once, with the bridge's error after the arrow.
TEST_F(FacadeUnreachable, ConnectionChecksAnswerFalse)
{
    test::LogCapture log;
    const auto ready = run(facade().isHostReady({}));
    EXPECT_TRUE(ready.isSuccess());
    EXPECT_EQ(ready.result(), false);

    const auto registered = run(facade().registerConnection({}));
    EXPECT_TRUE(registered.isSuccess());
    EXPECT_EQ(registered.result(), false);
    EXPECT_EQ(
        log.countLinesStartingWith("ProTools: Register connection failed → RegisterConnection failed with error: "), 1);
}

TEST_F(FacadeUnreachable, SessionOperationsFail)
{
    EXPECT_TRUE(failsWith(run(facade().createSession({"Song", "", {}, SampleRate::rate48000, {}}, {})),
                          "CreateSession failed with error: "));
    EXPECT_TRUE(failsWith(run(facade().openSession("/S/Song.ptx", {})), "OpenSession failed with error: "));
    EXPECT_TRUE(failsWith(run(facade().closeSession(true, {})), "CloseSession failed with error: "));
    // Saving under a new name fails at its first step, reading the session path.
    EXPECT_TRUE(failsWith(run(facade().saveSessionAs("Take 2", {})), "Failed to get session path: "));
    EXPECT_TRUE(failsWith(run(facade().getSessionName({})), "Failed to get session name: "));
    EXPECT_TRUE(failsWith(run(facade().getSessionSampleRate({})), "Failed to get sample rate: "));
    EXPECT_TRUE(failsWith(run(facade().getFileLocations(std::nullopt, std::nullopt, std::nullopt, {})),
                          "GetFileLocations failed with error: "));
}

TEST_F(FacadeUnreachable, TransportOperationsFail)
{
    // Start recording reports a fixed message without the bridge's detail.
    EXPECT_EQ(run(facade().startRecording(TransportState::stopped, {})).error(), "Failed to start recording");
    EXPECT_TRUE(failsWith(run(facade().getTransportState({})), "Failed to get transport state: "));
    EXPECT_TRUE(failsWith(run(facade().getPlaybackMode({})), "GetPlaybackMode failed with error: "));
    EXPECT_TRUE(failsWith(run(facade().getRecordMode({})), "GetRecordMode failed with error: "));
    EXPECT_TRUE(failsWith(run(facade().getTempo({})), "AppleScript execution failed: "));
    EXPECT_TRUE(failsWith(run(facade().setCountoffBars(2, {})), "AppleScript execution failed: "));
}

TEST_F(FacadeUnreachable, TimelineOperationsAndMarkerListingFail)
{
    // An unanswered selection read reports a Null response. Setting the start location fails
    // because it reads the selection first.
    EXPECT_EQ(run(facade().getTimelineSelection(TimelineLocationType::barsBeats, {})).error(),
              "Unexpected response format from GetTimelineSelection: Null");
    EXPECT_EQ(run(facade().setTimelineStartLocation(TimelineLocation::fromBarBeat(3, 1, 0), {})).error(),
              "Failed to get timeline selection");
    const auto markers = run(facade().getMarkers({}));
    // Markers must fail with no value, rather than returning an empty list.
    EXPECT_FALSE(markers.isSuccess()) << "no answer is not a session without markers";
    EXPECT_FALSE(markers.result().has_value());
    EXPECT_TRUE(failsWith(run(facade().zoomInTimeline(ZoomDimension::horizontal, 1, {})),
                          "AppleScript execution failed: "));
}

} // namespace
